#include "ui/wx/dialog_window.h"

#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/iconbndl.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "ui/wx/control_views.h"
#include "ui/wx/native.h"
#include "ui/wx/native_system_menu.h"
#include "ui/wx/wx_backend.h"
#include "ui/wx/wx_text.h"

namespace ui::wx {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

bool isNamedByLabel(ControlKind kind) {
  return kind == ControlKind::kEdit || kind == ControlKind::kComboBox || kind == ControlKind::kListBox;
}

// The label that names a control: the nearest one ending left of it on its
// row, else one just above it.
const Control* labelOf(const CDialog& dialog, const Control& control) {
  const Rect& c = control.rect();
  const Control* best = nullptr;
  for (const auto& candidate : dialog.controls()) {
    if (candidate->kind() != ControlKind::kStatic) continue;
    const Rect& l = candidate->rect();
    bool sameRow = std::abs(l.y - c.y) <= 4 && l.x + l.w <= c.x + 2;
    if (sameRow && (best == nullptr || l.x > best->rect().x)) best = candidate.get();
  }
  if (best != nullptr) return best;
  for (const auto& candidate : dialog.controls()) {
    if (candidate->kind() != ControlKind::kStatic) continue;
    const Rect& l = candidate->rect();
    int gap = c.y - (l.y + l.h);
    bool above = gap >= -1 && gap <= 6 && l.x < c.x + c.w && c.x < l.x + l.w;
    if (above) return candidate.get();
  }
  return nullptr;
}

wxString withoutMnemonic(const std::string& caption) {
  std::string out;
  for (char ch : caption)
    if (ch != '&') out += ch;
  return toWx(out);
}

}  // namespace

// One of the dialog's timers, run by the toolkit's event loop: it ticks in
// whichever loop runs, the dialog's own or that of a window over it.
class DialogWindow::Ticker : public wxTimer {
 public:
  Ticker(DialogWindow& window, int id) : window_(window), id_(id) {}
  void Notify() override { window_.tick(id_); }

 private:
  DialogWindow& window_;
  int id_;
};

DialogWindow::DialogWindow(WxBackend& backend, CDialog& dialog, wxWindow* parent)
    : backend_(backend), dialog_(dialog) {
  build(parent);
  layout();
  nameFromLabels();
  top_->Bind(wxEVT_CHAR_HOOK, &DialogWindow::onCharHook, this);
  // With no control focused the toolkit gives keys to the window alone,
  // where wxWidgets does not see them.
  unfocusedKeys_ = [this](int key, bool modifiers) { return dialogKey(key, modifiers); };
  onUnfocusedKeys(top_, &unfocusedKeys_);
  top_->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
    user([this] { dialog_.userClose(); });
    if (!dialog_.ended() && e.CanVeto()) e.Veto();
  });
}

DialogWindow::~DialogWindow() {
  tickers_.clear();
  // Widgets may still report while they go; nothing reaches the dialog.
  applying_ = true;
  delete top_;
  views_.clear();
}

void DialogWindow::build(wxWindow* parent) {
  const DialogTemplate& t = dialog_.dialogTemplate();
  font_ = wxFont(wxFontInfo(t.fontSize).FaceName(toWx(t.fontName)));
  isFrame_ = dialog_.menu() != nullptr;
  if (isFrame_) {
    // The main window can grow, its list with it, for long lists.
    long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxRESIZE_BORDER;
    if (!t.showInTaskbar) style |= wxFRAME_NO_TASKBAR;
    auto* frame = new wxFrame(parent, wxID_ANY, toWx(t.caption), wxDefaultPosition, wxDefaultSize, style);
    auto* bar = new wxMenuBar;
    for (const auto& popup : dialog_.menu()->popups) {
      auto* menu = new wxMenu;
      for (const auto& item : popup.items) {
        wxMenuItem* added = menu->Append(wxID_ANY, toWx(item.text));
        int command = item.command;
        frame->Bind(
            wxEVT_MENU, [this, command](wxCommandEvent&) { user([&] { dialog_.userCommand(command); }); },
            added->GetId());
      }
      bar->Append(menu, toWx(popup.text));
    }
    frame->SetMenuBar(bar);
    top_ = frame;
  } else {
    top_ = new wxDialog(parent, wxID_ANY, toWx(t.caption), wxDefaultPosition, wxDefaultSize,
                        wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
  }
  buildPanel();
}

void DialogWindow::buildPanel() {
  const DialogTemplate& t = dialog_.dialogTemplate();
  panel_ = new wxPanel(top_, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
  panel_->SetFont(font_);
  grid_ = std::make_unique<Grid>(panel_->GetTextExtent(kAlphabet).x, panel_->GetCharHeight());
  const auto& controls = dialog_.controls();
  for (size_t i = 0; i < controls.size(); ++i) {
    const ControlTemplate* fromTemplate = i < t.controls.size() ? &t.controls[i] : nullptr;
    views_.push_back(makeView(*this, *controls[i], fromTemplate, panel_, font_));
  }
  for (const auto& view : views_)
    if (int units = view->rowUnits()) grid_->fit(units, view->window()->GetBestSize().y);
  const Rect& size = t.rect;
  templateClient_ = wxSize(grid_->x(size.w), grid_->y(size.h));
  top_->SetClientSize(templateClient_);
  panel_->SetSize(templateClient_);
}

// How much of the work area's width and height the whole window takes at
// the current font, in the toolkit's pixels (on a screen at scale 2, half
// the screen's own).
double DialogWindow::screenShare() const {
  int n = wxDisplay::GetFromWindow(top_->GetParent() != nullptr ? top_->GetParent() : top_);
  wxRect room = wxDisplay(n == wxNOT_FOUND ? 0U : static_cast<unsigned>(n)).GetClientArea();
  // The frame the window manager adds is known only once a window showed:
  // it is taken as at least two lines of the font for the title bar, and
  // two more for a menu bar.
  wxSize frame = top_->GetSize() - top_->GetClientSize();
  int least = (isFrame_ ? 4 : 2) * panel_->GetCharHeight();
  wxSize outer = templateClient_ + wxSize(std::max(frame.x, 0), std::max(frame.y, least));
  return std::max(outer.x * 1.0 / std::max(room.width, 1), outer.y * 1.0 / std::max(room.height, 1));
}

// A window larger than its screen at the template's font is laid out again
// with a smaller one, in the same units, so that every control shows whole
// (GTK's controls keep their padding, hence a few tries).
void DialogWindow::fitScreen() {
  constexpr double kSmallestPoints = 6.0;
  for (int tries = 0; tries < 4; ++tries) {
    double share = screenShare();
    double points = font_.GetFractionalPointSize();
    if (share <= 1.0 || points <= kSmallestPoints) return;
    applying_ = true;
    delete panel_;
    views_.clear();
    applying_ = false;
    font_.SetFractionalPointSize(std::max(kSmallestPoints, std::floor(points / share * 2.0) / 2.0));
    buildPanel();
  }
}

void DialogWindow::layout() {
  fitScreen();
  placeAll();
  if (isFrame_) {
    top_->SetMinClientSize(templateClient_);
    top_->Bind(wxEVT_SIZE, [this](wxSizeEvent&) {
      panel_->SetSize(top_->GetClientSize());
      placeAll();
    });
  }
}

// At the template's size every control is where the template puts it. A
// window made larger gives the extra width and height to its list views,
// and what lies below a list view moves down with the bottom edge.
void DialogWindow::placeAll() {
  for (const auto& view : views_) view->place(*grid_);
  wxSize client = panel_->GetSize();
  int dx = std::max(0, client.x - templateClient_.x);
  int dy = std::max(0, client.y - templateClient_.y);
  if (dx == 0 && dy == 0) return;
  int listBottom = client.y;
  for (const auto& view : views_) {
    if (view->control().kind() != ControlKind::kListView) continue;
    wxRect r = view->window()->GetRect();
    listBottom = std::min(listBottom, r.GetBottom());
    view->window()->SetSize(r.x, r.y, r.width + dx, r.height + dy);
  }
  for (const auto& view : views_) {
    if (view->control().kind() == ControlKind::kListView) continue;
    wxPoint at = view->window()->GetPosition();
    if (at.y > listBottom) view->window()->Move(at.x, at.y + dy);
  }
}

void DialogWindow::nameFromLabels() {
  for (const auto& view : views_) {
    if (!isNamedByLabel(view->control().kind())) continue;
    if (const Control* label = labelOf(dialog_, view->control()))
      setAccessibleName(view->window(), withoutMnemonic(label->caption()));
  }
}

void DialogWindow::run() {
  if (dialog_.ended()) return;
  for (const auto& timer : dialog_.timers())
    if (tickers_.count(timer.first) == 0) startTimer(timer.first);
  if (const SystemMenu* items = dialog_.GetSystemMenu())
    appendToSystemMenu(top_, *items,
                       [this](unsigned command) { user([&] { dialog_.userSysCommand(command); }); });
  if (top_->GetParent() != nullptr)
    top_->CentreOnParent();
  else
    top_->Centre();
  // The first focus goes where the dialog put it, once the window manager
  // has given the window its own; nowhere when the dialog gave none, though
  // the toolkit focuses the first control of a window it shows.
  top_->CallAfter([this] {
    if (Control* control = dialog_.focus())
      focus(*control);
    else
      clearFocus(top_);
  });
  if (isFrame_) {
    std::unique_ptr<wxWindowDisabler> others;
    if (top_->GetParent() != nullptr) others = std::make_unique<wxWindowDisabler>(top_);
    top_->Show();
    wxGUIEventLoop loop;
    loop_ = &loop;
    loop.Run();
    loop_ = nullptr;
    top_->Hide();
  } else {
    static_cast<wxDialog*>(top_)->ShowModal();
  }
}

void DialogWindow::ended() {
  if (loop_ != nullptr) {
    loop_->ScheduleExit(0);
    return;
  }
  if (!isFrame_) {
    auto* dialog = static_cast<wxDialog*>(top_);
    if (dialog->IsModal()) dialog->EndModal(dialog_.result());
  }
}

void DialogWindow::sync() {
  applying_ = true;
  for (const auto& view : views_) view->sync();
  syncIcons();
  applying_ = false;
}

void DialogWindow::addControl(Control& control) {
  views_.push_back(makeView(*this, control, nullptr, panel_, font_));
  placeAll();
}

void DialogWindow::focus(Control& control) {
  for (const auto& view : views_)
    if (&view->control() == &control && view->window() != nullptr) view->window()->SetFocus();
}

// The busy cursor shows for the whole of the work and its mirroring on
// screen, which for a long list or a large table is what the user waits
// for; a dialog or a box the work opens lifts it (WxBackend).
void DialogWindow::user(const std::function<void()>& action) {
  if (!takesInput()) return;
  takeFocusFromScreen();
  wxBusyCursor busy;
  action();
  backend_.syncAll();
}

void DialogWindow::startTimer(int id) {
  auto it = dialog_.timers().find(id);
  if (it == dialog_.timers().end()) return;
  std::unique_ptr<Ticker>& ticker = tickers_[id];
  if (!ticker) ticker = std::make_unique<Ticker>(*this, id);
  ticker->Start(it->second);
}

// Stopped, not deleted: a handler may kill the timer whose tick it is, and
// the toolkit still asks the timer about itself once the tick returns.
void DialogWindow::stopTimer(int id) {
  auto it = tickers_.find(id);
  if (it != tickers_.end()) it->second->Stop();
}

// A tick reaches the dialog between the user's actions only, and not while
// a menu or a combo's list is open: a handler that fills a list again must
// not change it under the user's pointer. No busy cursor: a tick is not
// the user's wait, and one every few hundred milliseconds would flicker.
void DialogWindow::tick(int id) {
  if (!takesInput() || menuIsOpen()) return;
  takeFocusFromScreen();
  dialog_.timerDue(id);
  backend_.syncAll();
}

void DialogWindow::onCharHook(wxKeyEvent& e) {
  if (e.GetModifiers() == wxMOD_CONTROL && e.GetKeyCode() == 'C' && !menuIsOpen()) {
    View* view = viewOf(wxWindow::FindFocus());
    if (view != nullptr && view->copy()) return;
  }
  if (!dialogKey(e.GetKeyCode(), e.HasAnyModifiers())) e.Skip();
}

// Enter and Escape act as in a dialog box, whatever has the focus, except
// in an open menu, which they close or choose from; F1 is the
// application's help in every window.
bool DialogWindow::dialogKey(int key, bool modifiers) {
  if (modifiers || menuIsOpen()) return false;
  if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
    user([this] { dialog_.userEnter(); });
    return true;
  }
  if (key == WXK_ESCAPE) {
    user([this] { dialog_.userEscape(); });
    return true;
  }
  if (key == WXK_F1) {
    user([this] { dialog_.userHelp(); });
    return true;
  }
  return false;
}

void DialogWindow::takeFocusFromScreen() {
  if (View* view = viewOf(wxWindow::FindFocus())) dialog_.userFocus(&view->control());
}

View* DialogWindow::viewOf(const wxWindow* window) const {
  for (; window != nullptr && window != panel_; window = window->GetParent())
    for (const auto& view : views_)
      if (view->window() == window) return view.get();
  return nullptr;
}

void DialogWindow::syncIcons() {
  const IconImage* big = dialog_.icon(true);
  const IconImage* small = dialog_.icon(false);
  if (big == shownIcons_[0] && small == shownIcons_[1]) return;
  shownIcons_[0] = big;
  shownIcons_[1] = small;
  // Docks, task switchers and title bars each take the size they draw at:
  // the window offers the common ones, scaled from the large icon (the
  // small one alone when there is no large one).
  const IconImage* image = big != nullptr && big->size > 0 ? big : small;
  if (image == nullptr || image->size <= 0) return;
  const wxImage source = toImage(*image);
  wxIconBundle bundle;
  for (int size : {16, 32, 48, 128, 256}) {
    // Whole multiples keep the drawing's pixels sharp; other sizes are
    // averaged.
    const bool sharp = size >= image->size && size % image->size == 0;
    wxIcon icon;
    icon.CopyFromBitmap(
        wxBitmap(source.Scale(size, size, sharp ? wxIMAGE_QUALITY_NEAREST : wxIMAGE_QUALITY_HIGH)));
    bundle.AddIcon(icon);
  }
  top_->SetIcons(bundle);
}

}  // namespace ui::wx
