#include "ui/wx/native.h"

#include <wx/clipbrd.h>
#include <wx/combobox.h>
#include <wx/dataobj.h>
#include <wx/dataview.h>
#include <wx/settings.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

#include <algorithm>
#include <vector>

namespace ui::wx {

#ifdef __WXGTK__

namespace {

// Adwaita leaves 34 px for a one-line control; a template row leaves
// about 24 px at the dialog font.
constexpr char kCss[] =
    "entry { min-height: 0; padding-top: 3px; padding-bottom: 3px; }\n"
    "button { min-height: 0; padding: 2px 6px; }\n"
    "combobox entry, combobox button { min-height: 0; padding-top: 3px; padding-bottom: 3px; }\n"
    // A combo's open list is a scrolled list that fits the screen, not a
    // menu of every entry: GTK builds a menu item per entry, and a menu
    // taller than the screen moves only by Home and End.
    "combobox { -GtkComboBox-appears-as-list: 1; }\n"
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

// A list of entries that the tree views of a combo read a row at a time,
// as they draw it: a list of any length costs no memory of its own and is
// handed over at once. Columns of text; the rows' texts come from `text`.
struct EntryModel {
  GObject parent;
  int count;
  int columns;
  int textColumn;
  std::function<std::string(int)>* text;
};
struct EntryModelClass {
  GObjectClass parent;
};

void entryModelInterface(GtkTreeModelIface* iface);

G_DEFINE_TYPE_WITH_CODE(EntryModel, entry_model, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(GTK_TYPE_TREE_MODEL, entryModelInterface))

// The stamp of every iterator of the model: an iterator holds its row.
constexpr int kStamp = 0x4341;

EntryModel* entryModel(GtkTreeModel* model) {
  return reinterpret_cast<EntryModel*>(model);
}

bool setRow(GtkTreeModel* model, GtkTreeIter* iter, int row) {
  if (row < 0 || row >= entryModel(model)->count) {
    iter->stamp = 0;
    return false;
  }
  iter->stamp = kStamp;
  iter->user_data = GINT_TO_POINTER(row);
  return true;
}

int rowOf(const GtkTreeIter* iter) {
  return GPOINTER_TO_INT(iter->user_data);
}

void entry_model_init(EntryModel* model) {
  model->count = 0;
  model->columns = 1;
  model->textColumn = 0;
  model->text = nullptr;
}

void entryModelFinalize(GObject* object) {
  delete reinterpret_cast<EntryModel*>(object)->text;
  G_OBJECT_CLASS(entry_model_parent_class)->finalize(object);
}

void entry_model_class_init(EntryModelClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = entryModelFinalize;
}

void entryModelInterface(GtkTreeModelIface* iface) {
  iface->get_flags = [](GtkTreeModel*) {
    return static_cast<GtkTreeModelFlags>(GTK_TREE_MODEL_LIST_ONLY | GTK_TREE_MODEL_ITERS_PERSIST);
  };
  iface->get_n_columns = [](GtkTreeModel* model) { return entryModel(model)->columns; };
  iface->get_column_type = [](GtkTreeModel*, gint) { return G_TYPE_STRING; };
  iface->get_iter = [](GtkTreeModel* model, GtkTreeIter* iter, GtkTreePath* path) -> gboolean {
    if (gtk_tree_path_get_depth(path) != 1) return FALSE;
    return setRow(model, iter, gtk_tree_path_get_indices(path)[0]);
  };
  iface->get_path = [](GtkTreeModel*, GtkTreeIter* iter) {
    return gtk_tree_path_new_from_indices(rowOf(iter), -1);
  };
  iface->get_value = [](GtkTreeModel* model, GtkTreeIter* iter, gint column, GValue* value) {
    g_value_init(value, G_TYPE_STRING);
    EntryModel* m = entryModel(model);
    if (column == m->textColumn && m->text != nullptr)
      g_value_set_string(value, (*m->text)(rowOf(iter)).c_str());
  };
  iface->iter_next = [](GtkTreeModel* model, GtkTreeIter* iter) -> gboolean {
    return setRow(model, iter, rowOf(iter) + 1);
  };
  iface->iter_previous = [](GtkTreeModel* model, GtkTreeIter* iter) -> gboolean {
    return setRow(model, iter, rowOf(iter) - 1);
  };
  iface->iter_children = [](GtkTreeModel* model, GtkTreeIter* iter, GtkTreeIter* parent) -> gboolean {
    return parent == nullptr && setRow(model, iter, 0);
  };
  iface->iter_has_child = [](GtkTreeModel*, GtkTreeIter*) -> gboolean { return FALSE; };
  iface->iter_n_children = [](GtkTreeModel* model, GtkTreeIter* iter) {
    return iter == nullptr ? entryModel(model)->count : 0;
  };
  iface->iter_nth_child = [](GtkTreeModel* model, GtkTreeIter* iter, GtkTreeIter* parent,
                             gint n) -> gboolean { return parent == nullptr && setRow(model, iter, n); };
  iface->iter_parent = [](GtkTreeModel*, GtkTreeIter* iter, GtkTreeIter*) -> gboolean {
    iter->stamp = 0;
    return FALSE;
  };
}

constexpr char kWatched[] = "carbook-watched";

// A pick reported once the combo has taken it, unless the combo went first.
struct Pick {
  GtkWidget* list;  // cleared when the list goes
  const ListWatch* watch;
  int index;
};

gboolean reportPick(gpointer data) {
  auto* pick = static_cast<Pick*>(data);
  if (pick->list != nullptr) {
    g_object_remove_weak_pointer(G_OBJECT(pick->list), reinterpret_cast<gpointer*>(&pick->list));
    pick->watch->chosen(pick->index);
  }
  delete pick;
  return G_SOURCE_REMOVE;
}

void laterPick(GtkWidget* list, const ListWatch* watch, int index) {
  auto* pick = new Pick{list, watch, index};
  g_object_add_weak_pointer(G_OBJECT(list), reinterpret_cast<gpointer*>(&pick->list));
  g_idle_add(reportPick, pick);
}

int rowIndex(GtkTreePath* path) {
  return path != nullptr && gtk_tree_path_get_depth(path) == 1 ? gtk_tree_path_get_indices(path)[0] : -1;
}

// The character a key press types, or 0 for a key that types none or
// holds a modifier other than Shift.
gunichar typedChar(const GdkEventKey& key) {
  if ((key.state & (GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK)) != 0) return 0;
  const gunichar typed = gdk_keyval_to_unicode(key.keyval);
  return typed < 0x20 || typed == 0x7F ? 0 : typed;
}

// On a list's "event", before wxWidgets' and the tree view's own key
// handlers: the tree view's own search would take the characters.
gboolean onTypedInList(GtkWidget*, GdkEvent* event, gpointer data) {
  if (event->type != GDK_KEY_PRESS) return FALSE;
  const gunichar typed = typedChar(event->key);
  if (typed == 0) return FALSE;
  (*static_cast<const std::function<void(const wxString&)>*>(data))(wxString(wxUniChar(typed)));
  return TRUE;
}

// On the open list's "event", before the combo's own handlers: Enter and a
// click on a row are picks; a typed character moves to the entry that
// begins with what was typed.
gboolean onListEvent(GtkWidget* widget, GdkEvent* event, gpointer data) {
  const auto* watch = static_cast<const ListWatch*>(data);
  GtkTreeView* tree = GTK_TREE_VIEW(widget);
  if (event->type == GDK_BUTTON_RELEASE && event->button.window == gtk_tree_view_get_bin_window(tree)) {
    GtkTreePath* path = nullptr;
    if (gtk_tree_view_get_path_at_pos(tree, static_cast<int>(event->button.x),
                                      static_cast<int>(event->button.y), &path, nullptr, nullptr, nullptr)) {
      int index = rowIndex(path);
      gtk_tree_path_free(path);
      if (index >= 0) laterPick(widget, watch, index);
    }
    return FALSE;
  }
  if (event->type != GDK_KEY_PRESS) return FALSE;
  const GdkEventKey& key = event->key;
  if (key.keyval == GDK_KEY_Return || key.keyval == GDK_KEY_KP_Enter || key.keyval == GDK_KEY_ISO_Enter) {
    GtkTreePath* cursor = nullptr;
    gtk_tree_view_get_cursor(tree, &cursor, nullptr);
    int index = rowIndex(cursor);
    if (cursor != nullptr) gtk_tree_path_free(cursor);
    if (index >= 0) laterPick(widget, watch, index);
    return FALSE;
  }
  const gunichar typed = typedChar(key);
  if (typed == 0) return FALSE;
  int index = watch->typed(wxString(wxUniChar(typed)));
  if (index >= 0) {
    GtkTreePath* path = gtk_tree_path_new_from_indices(index, -1);
    gtk_tree_view_set_cursor(tree, path, nullptr, FALSE);
    gtk_tree_view_scroll_to_cell(tree, path, nullptr, TRUE, 0.5F, 0.0F);
    gtk_tree_path_free(path);
  }
  return TRUE;
}

// The combo's open list: a tree view showing the combo's model in a popup
// window of the toolkit's own, since the combos appear as lists. Found among
// the windows, not through the combo's accessible object: made, that would
// report every row of every fill to screen readers, running or not.
GtkTreeView* comboList(GtkComboBox* box) {
  GtkTreeModel* model = gtk_combo_box_get_model(box);
  if (model == nullptr) return nullptr;
  GtkTreeView* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w != nullptr && found == nullptr; w = w->next) {
    if (gtk_window_get_window_type(GTK_WINDOW(w->data)) != GTK_WINDOW_POPUP) continue;
    GtkWidget* scrolled = gtk_bin_get_child(GTK_BIN(w->data));
    GtkWidget* list = scrolled != nullptr && GTK_IS_SCROLLED_WINDOW(scrolled)
                          ? gtk_bin_get_child(GTK_BIN(scrolled))
                          : nullptr;
    if (list != nullptr && GTK_IS_TREE_VIEW(list) && gtk_tree_view_get_model(GTK_TREE_VIEW(list)) == model)
      found = GTK_TREE_VIEW(list);
  }
  g_list_free(windows);
  return found;
}

constexpr char kScrolls[] = "carbook-scrolls";
constexpr char kOwnStore[] = "carbook-own-store";

// Each time the combo opens its list it lets the list grow to its whole
// height when that fits the screen, measured by the list's natural height,
// which the scrolled window caps; without scrolling the list's window
// would be the list's whole height.
void keepScrolling(GtkScrolledWindow* window, GParamSpec*, gpointer) {
  GtkPolicyType horizontal = GTK_POLICY_NEVER, vertical = GTK_POLICY_NEVER;
  gtk_scrolled_window_get_policy(window, &horizontal, &vertical);
  if (vertical == GTK_POLICY_NEVER) gtk_scrolled_window_set_policy(window, horizontal, GTK_POLICY_AUTOMATIC);
}

// Every row as high as the first, every column as wide as it is set: the
// view then measures no row but the first. The open list is at most
// `height` pixels high and scrolls: the combo opens its list as high as the
// list would like to be, and a window taller than 32,767 pixels is none.
void listRowsFixed(GtkComboBox* box, int height) {
  GtkTreeView* tree = comboList(box);
  if (tree == nullptr) return;
  GtkWidget* scrolled = gtk_widget_get_parent(GTK_WIDGET(tree));
  if (scrolled != nullptr && GTK_IS_SCROLLED_WINDOW(scrolled)) {
    GtkScrolledWindow* window = GTK_SCROLLED_WINDOW(scrolled);
    gtk_scrolled_window_set_max_content_height(window, std::max(height, 1));
    gtk_scrolled_window_set_propagate_natural_height(window, TRUE);
    if (g_object_get_data(G_OBJECT(window), kScrolls) == nullptr) {
      g_object_set_data(G_OBJECT(window), kScrolls, window);
      g_signal_connect(window, "notify::vscrollbar-policy", G_CALLBACK(keepScrolling), nullptr);
    }
    keepScrolling(window, nullptr, nullptr);
  }
  if (gtk_tree_view_get_fixed_height_mode(tree)) return;
  int width = gtk_widget_get_allocated_width(GTK_WIDGET(box));
  GList* columns = gtk_tree_view_get_columns(tree);
  for (GList* c = columns; c != nullptr; c = c->next) {
    gtk_tree_view_column_set_sizing(GTK_TREE_VIEW_COLUMN(c->data), GTK_TREE_VIEW_COLUMN_FIXED);
    gtk_tree_view_column_set_fixed_width(GTK_TREE_VIEW_COLUMN(c->data), std::max(width, 1));
  }
  g_list_free(columns);
  gtk_tree_view_set_fixed_height_mode(tree, TRUE);
}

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
  const wxDataViewCtrl::SelectionEventsSuppressor quiet(static_cast<wxDataViewCtrl*>(data));
  GtkTreePath* path = gtk_tree_path_new_first();
  gtk_tree_view_set_cursor(tree, path, nullptr, FALSE);
  gtk_tree_path_free(path);
  gtk_tree_selection_unselect_all(selection);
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

// An open menu, or a combo's open list, holds the toolkit's grab until it closes.
bool menuIsOpen() {
  GtkWidget* grab = gtk_grab_get_current();
  if (grab != nullptr && GTK_IS_MENU_SHELL(grab)) return true;
  // A combo's open list is a popup window of its own, holding the grab.
  GtkWidget* top = grab != nullptr ? gtk_widget_get_toplevel(grab) : nullptr;
  return top != nullptr && GTK_IS_WINDOW(top) &&
         gtk_window_get_window_type(GTK_WINDOW(top)) == GTK_WINDOW_POPUP;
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

void watchChoices(wxWindow* combo, const ListWatch* watch) {
  auto* widget = static_cast<GtkWidget*>(combo->GetHandle());
  if (widget == nullptr || !GTK_IS_COMBO_BOX(widget)) return;
  GtkTreeView* tree = comboList(GTK_COMBO_BOX(widget));
  if (tree == nullptr || g_object_get_data(G_OBJECT(tree), kWatched) == watch) return;
  g_object_set_data(G_OBJECT(tree), kWatched, const_cast<ListWatch*>(watch));
  g_signal_connect(tree, "event", G_CALLBACK(onListEvent), const_cast<ListWatch*>(watch));
}

void focusSelectsNothing(wxDataViewCtrl* list) {
  if (GtkWidget* tree = list->GtkGetTreeView())
    g_signal_connect(tree, "grab-focus", G_CALLBACK(onListGrabFocus), list);
}

void cursorKeysSelect(wxDataViewCtrl* list) {
  if (GtkWidget* tree = list->GtkGetTreeView())
    g_signal_connect_after(tree, "move-cursor", G_CALLBACK(onCursorMoved), nullptr);
}

void onTyped(wxDataViewCtrl* list, const std::function<void(const wxString&)>* typed) {
  if (GtkWidget* tree = list->GtkGetTreeView())
    g_signal_connect(tree, "event", G_CALLBACK(onTypedInList),
                     const_cast<std::function<void(const wxString&)>*>(typed));
}

// The first row shown whole: the one the view starts with may be cut by the
// top edge, and scrolled to the top it would be shown whole, a row higher.
int topRow(wxDataViewCtrl* view) {
  GtkWidget* tree = view->GtkGetTreeView();
  GtkTreePath* start = nullptr;
  if (tree == nullptr || !gtk_tree_view_get_visible_range(GTK_TREE_VIEW(tree), &start, nullptr)) return 0;
  int row = gtk_tree_path_get_indices(start)[0];
  GdkRectangle cell;
  gtk_tree_view_get_background_area(GTK_TREE_VIEW(tree), start, nullptr, &cell);
  gtk_tree_path_free(start);
  return cell.y < 0 ? row + 1 : row;
}

// The tree view keeps a scroll asked for before it laid its rows out, and
// makes it once they are: aligned, the row goes to the top.
void scrollRowToTop(wxDataViewCtrl* view, unsigned row, unsigned) {
  GtkWidget* tree = view->GtkGetTreeView();
  if (tree == nullptr) return;
  GtkTreePath* path = gtk_tree_path_new_from_indices(static_cast<int>(row), -1);
  gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(tree), path, nullptr, TRUE, 0.0F, 0.0F);
  gtk_tree_path_free(path);
}

void fillWidth(wxDataViewColumn* column, int) {
  gtk_tree_view_column_set_expand(GTK_TREE_VIEW_COLUMN(column->GetGtkHandle()), TRUE);
}

void oneTabStop(wxWindow* combo) {
  auto* widget = static_cast<GtkWidget*>(combo->GetHandle());
  if (widget != nullptr) dropButtonsTakeNoFocus(widget, nullptr);
}

void setComboEntries(wxWindow* combo, int count, const std::function<std::string(int)>& utf8,
                     int listHeight) {
  auto* widget = static_cast<GtkWidget*>(combo->GetHandle());
  if (widget == nullptr || !GTK_IS_COMBO_BOX(widget)) return;
  GtkComboBox* box = GTK_COMBO_BOX(widget);
  GtkTreeModel* old = gtk_combo_box_get_model(box);
  const int columns = old != nullptr ? gtk_tree_model_get_n_columns(old) : 1;
  if (old != nullptr && g_object_get_data(G_OBJECT(box), kOwnStore) == nullptr) {
    // wxWidgets empties a combo it destroys as the list store it made: the
    // store goes back in first, and the entries' model goes with the combo.
    g_object_set_data_full(G_OBJECT(box), kOwnStore, g_object_ref(old), g_object_unref);
    combo->Bind(wxEVT_DESTROY, [combo, box](wxWindowDestroyEvent& e) {
      if (e.GetEventObject() == combo)
        gtk_combo_box_set_model(box, GTK_TREE_MODEL(g_object_get_data(G_OBJECT(box), kOwnStore)));
      e.Skip();
    });
  }
  auto* model = static_cast<EntryModel*>(g_object_new(entry_model_get_type(), nullptr));
  model->count = count;
  model->columns = std::max(columns, gtk_combo_box_get_entry_text_column(box) + 1);
  model->textColumn = gtk_combo_box_get_entry_text_column(box);
  model->text = new std::function<std::string(int)>(utf8);
  gtk_combo_box_set_model(box, GTK_TREE_MODEL(model));
  g_object_unref(model);
  listRowsFixed(box, listHeight);
}

#else

void setComboEntries(wxWindow* combo, int count, const std::function<std::string(int)>& utf8, int) {
  auto* box = dynamic_cast<wxComboBox*>(combo);
  if (box == nullptr) return;
  wxArrayString entries;
  entries.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) entries.push_back(wxString::FromUTF8(utf8(i)));
  box->Set(entries);
}

void tightenControls() {}

void oneTabStop(wxWindow*) {}

void focusSelectsNothing(wxDataViewCtrl*) {}

void cursorKeysSelect(wxDataViewCtrl*) {}

// The generic view takes its keys in its main window.
void onTyped(wxDataViewCtrl* list, const std::function<void(const wxString&)>* typed) {
  list->GetMainWindow()->Bind(wxEVT_CHAR, [typed](wxKeyEvent& e) {
    const wxChar c = e.GetUnicodeKey();
    if (c == WXK_NONE || c < 0x20 || c == 0x7F || e.HasAnyModifiers()) return e.Skip();
    (*typed)(wxString(c));
  });
}

// Beside a scroll bar, the view's own does not expand its column.
void fillWidth(wxDataViewColumn* column, int width) {
  column->SetWidth(std::max(1, width - wxSystemSettings::GetMetric(wxSYS_VSCROLL_X)));
}

int topRow(wxDataViewCtrl* view) {
  const wxDataViewItem top = view->GetTopItem();
  return top.IsOk() ? static_cast<int>(wxPtrToUInt(top.GetID())) - 1 : 0;
}

// The generic view scrolls as little as it must: to the end first, then back
// up to the row, which leaves it at the top.
void scrollRowToTop(wxDataViewCtrl* view, unsigned row, unsigned rows) {
  if (rows == 0) return;
  view->EnsureVisible(wxDataViewItem(wxUIntToPtr(rows)));
  view->EnsureVisible(wxDataViewItem(wxUIntToPtr(row + 1)));
}

void watchChoices(wxWindow*, const ListWatch*) {}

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
