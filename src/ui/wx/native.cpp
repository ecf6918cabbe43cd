#include "ui/wx/native.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dataview.h>
#include <wx/listbox.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace ui::wx {

#ifdef __WXGTK__

namespace {

// Adwaita leaves 34 px for a one-line control; a template row leaves
// about 24 px at the dialog font.
constexpr char kCss[] =
    "entry { min-height: 0; padding-top: 3px; padding-bottom: 3px; }\n"
    "button { min-height: 0; padding: 2px 6px; }\n"
    "combobox entry, combobox button { min-height: 0; padding-top: 3px; padding-bottom: 3px; }\n"
    // Message boxes in the dialogs' font.
    "messagedialog label { font-family: Arial; font-size: 10pt; }\n";

void nameWidget(GtkWidget* widget, const char* name) {
  if (AtkObject* accessible = gtk_widget_get_accessible(widget)) atk_object_set_name(accessible, name);
}

// The combo's button sits inside its internal box: forall reaches the
// internal children that foreach skips.
void dropButtonsTakeNoFocus(GtkWidget* widget, gpointer) {
  if (GTK_IS_TOGGLE_BUTTON(widget)) gtk_widget_set_can_focus(widget, FALSE);
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), dropButtonsTakeNoFocus, nullptr);
}

void onMenuActivate(GtkWidget*, const gchar* path, gpointer data) {
  const auto* chosen = static_cast<const std::function<void(int)>*>(data);
  GtkTreePath* tree = gtk_tree_path_new_from_string(path);
  if (tree == nullptr) return;
  int index = gtk_tree_path_get_depth(tree) == 1 ? gtk_tree_path_get_indices(tree)[0] : -1;
  gtk_tree_path_free(tree);
  if (index >= 0) (*chosen)(index);
}

constexpr char kWatched[] = "carbook-watched";

// On "event", which comes before "key-press-event": wxWidgets' own handler
// of the latter takes every key.
int columnIndex(GtkTreeView* tree, GtkTreeViewColumn* column) {
  GList* columns = gtk_tree_view_get_columns(tree);
  int index = g_list_index(columns, column);
  g_list_free(columns);
  return index;
}

// Shows a cell's whole text, only when its column cuts it.
gboolean onQueryTooltip(GtkWidget* widget, gint x, gint y, gboolean keyboard, GtkTooltip* tooltip,
                        gpointer data) {
  GtkTreeView* tree = GTK_TREE_VIEW(widget);
  GtkTreePath* path = nullptr;
  if (!gtk_tree_view_get_tooltip_context(tree, &x, &y, keyboard, nullptr, &path, nullptr)) return FALSE;
  GtkTreeViewColumn* column = nullptr;
  if (keyboard) {
    gtk_tree_view_get_cursor(tree, nullptr, &column);
  } else {
    GtkTreePath* at = nullptr;
    gtk_tree_view_get_path_at_pos(tree, x, y, &at, &column, nullptr, nullptr);
    if (at != nullptr) gtk_tree_path_free(at);
  }
  int row = gtk_tree_path_get_depth(path) == 1 ? gtk_tree_path_get_indices(path)[0] : -1;
  int index = column != nullptr ? columnIndex(tree, column) : -1;
  gboolean shown = FALSE;
  if (row >= 0 && index >= 0) {
    const auto* text = static_cast<const std::function<wxString(int, int)>*>(data);
    const wxString whole = (*text)(row, index);
    const wxScopedCharBuffer utf8 = whole.utf8_str();
    PangoLayout* layout = gtk_widget_create_pango_layout(widget, utf8.data());
    int width = 0;
    pango_layout_get_pixel_size(layout, &width, nullptr);
    g_object_unref(layout);
    int xpad = 0;
    GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(column));
    if (cells != nullptr) gtk_cell_renderer_get_padding(GTK_CELL_RENDERER(cells->data), &xpad, nullptr);
    g_list_free(cells);
    if (width + 2 * xpad > gtk_tree_view_column_get_width(column)) {
      gtk_tooltip_set_text(tooltip, utf8.data());
      gtk_tree_view_set_tooltip_cell(tree, tooltip, path, column, nullptr);
      shown = TRUE;
    }
  }
  gtk_tree_path_free(path);
  return shown;
}

// Runs before the tree view's own grab-focus handler, which selects the
// first row when the view has no cursor: the view gets its cursor on that
// row, with the selection left empty and the list's events held back.
void onListGrabFocus(GtkWidget* widget, gpointer data) {
  GtkTreeView* tree = GTK_TREE_VIEW(widget);
  GtkTreePath* cursor = nullptr;
  gtk_tree_view_get_cursor(tree, &cursor, nullptr);
  if (cursor != nullptr) {
    gtk_tree_path_free(cursor);
    return;
  }
  GtkTreeSelection* selection = gtk_tree_view_get_selection(tree);
  GtkTreeModel* model = gtk_tree_view_get_model(tree);
  GtkTreeIter first;
  if (gtk_tree_selection_count_selected_rows(selection) > 0 || model == nullptr ||
      !gtk_tree_model_get_iter_first(model, &first))
    return;
  auto* list = static_cast<wxListBox*>(data);
  list->GTKDisableEvents();
  GtkTreePath* path = gtk_tree_path_new_first();
  gtk_tree_view_set_cursor(tree, path, nullptr, FALSE);
  gtk_tree_path_free(path);
  gtk_tree_selection_unselect_all(selection);
  list->GTKEnableEvents();
}

// Runs after the tree view's own "move-cursor" handler; the signal's later
// arguments are not needed.
gboolean onCursorMoved(GtkTreeView* tree, GtkMovementStep, gint, gpointer) {
  GdkModifierType state = static_cast<GdkModifierType>(0);
  if (gtk_get_current_event_state(&state) && (state & GDK_CONTROL_MASK) != 0) return TRUE;
  GtkTreeSelection* selection = gtk_tree_view_get_selection(tree);
  if (gtk_tree_selection_count_selected_rows(selection) > 0) return TRUE;
  GtkTreePath* cursor = nullptr;
  gtk_tree_view_get_cursor(tree, &cursor, nullptr);
  if (cursor == nullptr) return TRUE;
  gtk_tree_selection_select_path(selection, cursor);
  gtk_tree_path_free(cursor);
  return TRUE;
}

gboolean onWindowEvent(GtkWidget* window, GdkEvent* any, gpointer data) {
  if (any->type != GDK_KEY_PRESS || gtk_window_get_focus(GTK_WINDOW(window)) != nullptr) return FALSE;
  const GdkEventKey* event = &any->key;
  int key = 0;
  switch (event->keyval) {
    case GDK_KEY_Return:
      key = WXK_RETURN;
      break;
    case GDK_KEY_KP_Enter:
      key = WXK_NUMPAD_ENTER;
      break;
    case GDK_KEY_Escape:
      key = WXK_ESCAPE;
      break;
    case GDK_KEY_F1:
      key = WXK_F1;
      break;
    default:
      return FALSE;
  }
  bool modifiers = (event->state & (GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK)) != 0;
  const auto* pressed = static_cast<const std::function<bool(int, bool)>*>(data);
  return (*pressed)(key, modifiers) ? TRUE : FALSE;
}

}  // namespace

void tightenControls() {
  GdkScreen* screen = gdk_screen_get_default();
  if (screen == nullptr) return;
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, kCss, -1, nullptr);
  gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);
}

void clearFocus(wxWindow* topLevel) {
  auto* widget = static_cast<GtkWidget*>(topLevel->GetHandle());
  if (widget != nullptr && GTK_IS_WINDOW(widget)) gtk_window_set_focus(GTK_WINDOW(widget), nullptr);
}

void onUnfocusedKeys(wxWindow* topLevel, const std::function<bool(int, bool)>* pressed) {
  auto* widget = static_cast<GtkWidget*>(topLevel->GetHandle());
  if (widget == nullptr || !GTK_IS_WINDOW(widget)) return;
  g_signal_connect(widget, "event", G_CALLBACK(onWindowEvent),
                   const_cast<std::function<bool(int, bool)>*>(pressed));
}

void showSortArrow(wxDataViewColumn* column, bool shown, bool ascending) {
  auto* native = GTK_TREE_VIEW_COLUMN(column->GetGtkHandle());
  // A heading the user can click looks like one.
  gtk_tree_view_column_set_clickable(native, TRUE);
  gtk_tree_view_column_set_sort_indicator(native, shown ? TRUE : FALSE);
  // GTK points the arrow down for an ascending order, unless the desktop
  // asks for the alternative arrows: the order handed over is the one whose
  // arrow points up for ascending.
  gboolean alternative = FALSE;
  if (GtkSettings* settings = gtk_settings_get_default())
    g_object_get(settings, "gtk-alternative-sort-arrows", &alternative, nullptr);
  bool up = ascending;
  bool gtkAscending = alternative ? up : !up;
  gtk_tree_view_column_set_sort_order(native, gtkAscending ? GTK_SORT_ASCENDING : GTK_SORT_DESCENDING);
}

void tooltipCutCells(wxDataViewCtrl* view, const std::function<wxString(int, int)>* text) {
  GtkWidget* tree = view->GtkGetTreeView();
  if (tree == nullptr) return;
  gtk_widget_set_has_tooltip(tree, TRUE);
  g_signal_connect(tree, "query-tooltip", G_CALLBACK(onQueryTooltip),
                   const_cast<std::function<wxString(int, int)>*>(text));
}

// An open menu holds the toolkit's grab until it closes.
bool menuIsOpen() {
  GtkWidget* grab = gtk_grab_get_current();
  return grab != nullptr && GTK_IS_MENU_SHELL(grab);
}

void setAccessibleName(wxWindow* window, const wxString& name) {
  window->SetName(name);
  auto* widget = static_cast<GtkWidget*>(window->GetHandle());
  if (widget == nullptr) return;
  const wxScopedCharBuffer utf8 = name.utf8_str();
  nameWidget(widget, utf8.data());
  // A combo's keyboard focus is its entry, which readers announce.
  if (GTK_IS_COMBO_BOX(widget)) {
    if (GtkWidget* entry = gtk_bin_get_child(GTK_BIN(widget))) nameWidget(entry, utf8.data());
  }
}

// The open list is a tree menu whose "menu-activate" the combo itself
// answers; this handler runs after the combo's.
void watchChoices(wxWindow* combo, const std::function<void(int)>* chosen) {
  auto* widget = static_cast<GtkWidget*>(combo->GetHandle());
  if (widget == nullptr || !GTK_IS_COMBO_BOX(widget)) return;
  AtkObject* popup = gtk_combo_box_get_popup_accessible(GTK_COMBO_BOX(widget));
  if (popup == nullptr || !GTK_IS_ACCESSIBLE(popup)) return;
  GtkWidget* menu = gtk_accessible_get_widget(GTK_ACCESSIBLE(popup));
  if (menu == nullptr || g_object_get_data(G_OBJECT(menu), kWatched) == chosen) return;
  g_object_set_data(G_OBJECT(menu), kWatched, const_cast<std::function<void(int)>*>(chosen));
  g_signal_connect_after(menu, "menu-activate", G_CALLBACK(onMenuActivate),
                         const_cast<std::function<void(int)>*>(chosen));
}

void focusSelectsNothing(wxListBox* list) {
  if (list->m_treeview != nullptr)
    g_signal_connect(GTK_WIDGET(list->m_treeview), "grab-focus", G_CALLBACK(onListGrabFocus), list);
}

void cursorKeysSelect(wxWindow* list) {
  GtkWidget* tree = nullptr;
  if (auto* box = dynamic_cast<wxListBox*>(list)) tree = GTK_WIDGET(box->m_treeview);
  if (auto* view = dynamic_cast<wxDataViewCtrl*>(list)) tree = view->GtkGetTreeView();
  if (tree != nullptr) g_signal_connect_after(tree, "move-cursor", G_CALLBACK(onCursorMoved), nullptr);
}

void oneTabStop(wxWindow* combo) {
  auto* widget = static_cast<GtkWidget*>(combo->GetHandle());
  if (widget != nullptr) dropButtonsTakeNoFocus(widget, nullptr);
}

#else

void tightenControls() {}

void oneTabStop(wxWindow*) {}

void focusSelectsNothing(wxListBox*) {}

void cursorKeysSelect(wxWindow*) {}

void watchChoices(wxWindow*, const std::function<void(int)>*) {}

bool menuIsOpen() {
  return false;
}

void clearFocus(wxWindow*) {}

// The generic view counts its sort keys: unsetting a column that is none
// fails its check.
void showSortArrow(wxDataViewColumn* column, bool shown, bool ascending) {
  if (shown)
    column->SetSortOrder(ascending);
  else if (column->IsSortKey())
    column->UnsetAsSortKey();
}

void tooltipCutCells(wxDataViewCtrl*, const std::function<wxString(int, int)>*) {}

void onUnfocusedKeys(wxWindow*, const std::function<bool(int, bool)>*) {}

void setAccessibleName(wxWindow* window, const wxString& name) {
  window->SetName(name);
}

#endif

void copyToClipboard(const wxString& text) {
  if (!wxTheClipboard->Open()) return;
  wxTheClipboard->SetData(new wxTextDataObject(text));
  wxTheClipboard->Close();
}

}  // namespace ui::wx
