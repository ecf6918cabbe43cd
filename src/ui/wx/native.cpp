#include "ui/wx/native.h"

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
    "combobox entry, combobox button { min-height: 0; padding-top: 3px; padding-bottom: 3px; }\n";

void nameWidget(GtkWidget* widget, const char* name) {
  if (AtkObject* accessible = gtk_widget_get_accessible(widget)) atk_object_set_name(accessible, name);
}

// The combo's button sits inside its internal box: forall reaches the
// internal children that foreach skips.
void dropButtonsTakeNoFocus(GtkWidget* widget, gpointer) {
  if (GTK_IS_TOGGLE_BUTTON(widget)) gtk_widget_set_can_focus(widget, FALSE);
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), dropButtonsTakeNoFocus, nullptr);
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

void oneTabStop(wxWindow* combo) {
  auto* widget = static_cast<GtkWidget*>(combo->GetHandle());
  if (widget != nullptr) dropButtonsTakeNoFocus(widget, nullptr);
}

#else

void tightenControls() {}

void oneTabStop(wxWindow*) {}

bool menuIsOpen() {
  return false;
}

void setAccessibleName(wxWindow* window, const wxString& name) {
  window->SetName(name);
}

#endif

}  // namespace ui::wx
