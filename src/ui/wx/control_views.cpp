#include "ui/wx/control_views.h"

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/dataview.h>
#include <wx/image.h>
#include <wx/popupwin.h>
#include <wx/settings.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/time.h>
#include <wx/timer.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "text/cp1251.h"
#include "ui/type_ahead.h"
#include "ui/wx/dialog_window.h"
#include "ui/wx/grid.h"
#include "ui/wx/native.h"
#include "ui/wx/wx_text.h"

namespace ui::wx {

View::View(DialogWindow& owner, Control& control) : owner_(owner), control_(control) {
  control_.setView(this);
}

View::~View() {
  control_.setView(nullptr);
}

void View::sync() {
  if (!dirty_) return;
  dirty_ = false;
  apply();
}

int View::rowUnits() const {
  return control_.rect().h;
}

// A one-line control keeps its own height, centred in the row the template
// leaves it, so labels, edits, combos and buttons of a row line up.
void View::place(const Grid& grid) {
  Rect units = control_.rect();
  units.h = rowUnits();
  Rect r = grid.place(units);
  // Measured once: a control placed before may report its placed height.
  if (bestHeight_ == 0) bestHeight_ = window()->GetBestSize().y;
  int h = bestHeight_;
  window()->SetSize(r.x, r.y + std::max(0, (r.h - h) / 2), r.w, h);
}

void View::apply() {
  window()->Enable(control_.IsWindowEnabled());
}

wxImage toImage(const IconImage& icon) {
  wxImage image(icon.size, icon.size);
  image.InitAlpha();
  for (int y = 0; y < icon.size; ++y) {
    for (int x = 0; x < icon.size; ++x) {
      uint32_t p = icon.rgba[static_cast<size_t>(y * icon.size + x)];
      image.SetRGB(x, y, (p >> 24) & 0xFF, (p >> 16) & 0xFF, (p >> 8) & 0xFF);
      image.SetAlpha(x, y, p & 0xFF);
    }
  }
  return image;
}

namespace {

// The tip that tells why the field refused what was typed or pasted: one
// at a time, below its field, until the next key in that field or a few
// seconds pass.
class RefusalTip {
 public:
  static void show(wxWindow* field, const wxString& why) {
    hide();
    auto* tip = new wxPopupWindow(field, wxBORDER_SIMPLE);
    tip->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK));
    auto* label = new wxStaticText(tip, wxID_ANY, why, wxPoint(4, 3));
    label->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT));
    label->SetFont(field->GetFont());
    wxSize size = label->GetBestSize();
    tip->SetSize(size.x + 8, size.y + 6);
    tip->Position(field->ClientToScreen(wxPoint(0, 0)), wxSize(0, field->GetSize().y));
    tip->Show();
    shown() = tip;
    timer().StartOnce(4000);
  }
  static void hide() {
    if (shown()) shown()->Destroy();
    shown() = nullptr;
  }

 private:
  static wxWeakRef<wxPopupWindow>& shown() {
    static wxWeakRef<wxPopupWindow> tip;
    return tip;
  }
  static wxTimer& timer() {
    static wxTimer* timer = [] {
      auto* t = new wxTimer;
      t->Bind(wxEVT_TIMER, [](wxTimerEvent&) { hide(); });
      return t;
    }();
    return *timer;
  }
};

// Sounds the bell and names the first character of `text` that
// Windows-1251 cannot hold.
void refuse(wxWindow* field, const wxString& text) {
  wxBell();
  for (wxUniChar c : text) {
    if (!text::representable(static_cast<char32_t>(c.GetValue()))) {
      RefusalTip::show(field, wxString::FromUTF8("Символ «") + wxString(c) +
                                  wxString::FromUTF8("» не входит в кодировку Windows-1251"));
      return;
    }
  }
}

// Sounds the bell and tells how many characters the field holds.
void refuseLength(wxWindow* field, int limit) {
  wxBell();
  // Genitive after "не больше": 1, 21, 101 символа; every other number
  // символов.
  const char* noun = limit % 10 == 1 && limit % 100 != 11 ? " символа" : " символов";
  RefusalTip::show(field, wxString::FromUTF8("Поле вмещает не больше ") + wxString::Format("%d", limit) +
                              wxString::FromUTF8(noun));
}

// Refuses a typed character that Windows-1251 cannot hold; any other key
// takes the tip of an earlier refusal away.
void refuseForeignChars(wxWindow* window) {
  window->Bind(wxEVT_CHAR, [window](wxKeyEvent& e) {
    wxChar c = e.GetUnicodeKey();
    if (c != WXK_NONE && c >= 0x20 && !text::representable(static_cast<char32_t>(c))) {
      refuse(window, wxString(c));
      return;
    }
    RefusalTip::hide();
    e.Skip();
  });
}

class ButtonView : public View {
 public:
  ButtonView(DialogWindow& owner, Button& button, wxWindow* parent)
      : View(owner, button),
        ctrl_(new wxButton(parent, wxID_ANY, toWx(button.caption()), wxDefaultPosition, wxDefaultSize,
                           wxBU_EXACTFIT)) {
    if (button.kind() == ControlKind::kDefPushButton) ctrl_->SetDefault();
    ctrl_->Bind(wxEVT_BUTTON, [this, &button](wxCommandEvent&) { owner_.user([&] { button.userClick(); }); });
  }
  wxWindow* window() const override { return ctrl_; }

 private:
  wxButton* ctrl_;
};

class LabelView : public View {
 public:
  LabelView(DialogWindow& owner, Control& control, wxWindow* parent)
      : View(owner, control),
        ctrl_(new wxStaticText(parent, wxID_ANY, toWx(control.caption()), wxDefaultPosition, wxDefaultSize,
                               wxST_NO_AUTORESIZE)) {}
  wxWindow* window() const override { return ctrl_; }

 private:
  wxStaticText* ctrl_;
};

class GroupView : public View {
 public:
  GroupView(DialogWindow& owner, Control& control, wxWindow* parent)
      : View(owner, control), ctrl_(new wxStaticBox(parent, wxID_ANY, toWx(control.caption()))) {}
  wxWindow* window() const override { return ctrl_; }
  int rowUnits() const override { return 0; }
  void place(const Grid& grid) override {
    Rect r = grid.place(control_.rect());
    ctrl_->SetSize(r.x, r.y, r.w, r.h);
  }

 private:
  wxStaticBox* ctrl_;
};

// An icon control shows its image at the image's own size, as Windows
// does.
class IconView : public View {
 public:
  IconView(DialogWindow& owner, Control& control, const IconImage* icon, wxWindow* parent)
      : View(owner, control),
        ctrl_(new wxStaticBitmap(parent, wxID_ANY, icon ? wxBitmap(toImage(*icon)) : wxBitmap())),
        size_(icon ? icon->size : 0) {}
  wxWindow* window() const override { return ctrl_; }
  int rowUnits() const override { return 0; }
  void place(const Grid& grid) override {
    Rect r = grid.place(control_.rect());
    ctrl_->SetSize(r.x, r.y, size_, size_);
  }

 private:
  wxStaticBitmap* ctrl_;
  int size_;
};

long editStyle(const Control& c) {
  long style = 0;
  if (c.hasStyle(kReadOnly)) style |= wxTE_READONLY;
  if (c.hasStyle(kNoBorder)) style |= wxBORDER_NONE;
  return style;
}

class EditView : public View {
 public:
  EditView(DialogWindow& owner, Edit& edit, wxWindow* parent)
      : View(owner, edit),
        edit_(edit),
        ctrl_(new wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                             editStyle(edit))) {
    // A read-only line shows as part of the window, as on Windows.
    if (edit.isReadOnly()) ctrl_->SetBackgroundColour(parent->GetBackgroundColour());
    refuseForeignChars(ctrl_);
    ctrl_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { onText(); });
  }
  wxWindow* window() const override { return ctrl_; }

 private:
  void apply() override {
    View::apply();
    wxString want = toWx(edit_.GetWindowText());
    if (ctrl_->GetValue() != want) ctrl_->ChangeValue(want);
  }

  void onText() {
    if (!owner_.takesInput()) return;
    std::string typed;
    if (!fromWx(ctrl_->GetValue(), typed)) {
      // A paste with a character Windows-1251 cannot hold: nothing of it.
      wxString pasted = ctrl_->GetValue();
      long at = ctrl_->GetInsertionPoint();
      wxString before = toWx(edit_.GetWindowText());
      ctrl_->ChangeValue(before);
      ctrl_->SetInsertionPoint(std::min<long>(at, static_cast<long>(before.length())));
      refuse(ctrl_, pasted);
      return;
    }
    // The limit is kept here, not by the toolkit, which drops a paste that
    // does not fit whole without a word.
    FittedChange fitted = fitChange(edit_.GetWindowText(), typed, edit_.limitText());
    owner_.user([&] { edit_.userSetText(fitted.text); });
    if (!fitted.cut) return;
    ctrl_->SetInsertionPoint(static_cast<long>(fitted.caret));
    refuseLength(ctrl_, edit_.limitText());
  }

  Edit& edit_;
  wxTextCtrl* ctrl_;
};

// Entries go in unsorted, in the order the control's own model keeps:
// the toolkit's sorting follows the locale, not the program's order.
class ComboView : public View {
 public:
  ComboView(DialogWindow& owner, ComboBox& combo, wxWindow* parent)
      : View(owner, combo),
        combo_(combo),
        ctrl_(new wxComboBox(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                             wxCB_DROPDOWN)) {
    oneTabStop(ctrl_);
    refuseForeignChars(ctrl_);
    ctrl_->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) {
      int index = ctrl_->GetSelection();
      chosen_ = true;
      owner_.user([&] { combo_.userSelect(index); });
    });
    // The toolkit reports a choice only when it changes the entry shown;
    // the list's own activation reports the others.
    watch_.chosen = [this](int index) {
      if (chosen_) return;
      owner_.user([&] { combo_.userSelect(index); });
    };
    // Typing in the open list moves to the first entry that begins with
    // what was typed; nothing is chosen until Enter or a click.
    watch_.typed = [this](const wxString& typed) {
      std::string cp1251;
      if (!fromWx(typed, cp1251)) return -1;
      return combo_.entries().firstStartingWith(typeAhead_.add(cp1251, wxGetLocalTimeMillis().GetValue()));
    };
    ctrl_->Bind(wxEVT_COMBOBOX_DROPDOWN, [this](wxCommandEvent& e) {
      chosen_ = false;
      watchChoices(ctrl_, &watch_);
      e.Skip();
    });
    ctrl_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { onText(); });
  }
  wxWindow* window() const override { return ctrl_; }
  // The template's height is the open list's; the closed combo is one row.
  int rowUnits() const override { return std::min(control_.rect().h, kClosedUnits); }
  void place(const Grid& grid) override {
    View::place(grid);
    // The open list below the field takes the rest of the template's height.
    listHeight_ = std::max(grid.y(control_.rect().h) - window()->GetSize().y, grid.y(kClosedUnits) * 4);
  }

 private:
  static constexpr int kClosedUnits = 12;

  void apply() override {
    View::apply();
    bool refilled = combo_.entries().revision() != shownRevision_;
    if (refilled) {
      const Entries& entries = combo_.entries();
      // The rows are read as the list draws them, from the control's entries
      // as they are then: guarded, since the control may have changed
      // before the next sync hands the list its new length.
      setComboEntries(
          ctrl_, entries.size(),
          [&entries](int i) { return i < entries.size() ? text::toUtf8(entries.at(i)) : std::string(); },
          listHeight_);
      shownRevision_ = combo_.entries().revision();
    }
    // Typing clears the native selection but not the control's, so the
    // native one is set only when the control's changed.
    if (refilled || combo_.GetCurSel() != shownSelection_) {
      ctrl_->SetSelection(combo_.GetCurSel() < 0 ? wxNOT_FOUND : combo_.GetCurSel());
      shownSelection_ = combo_.GetCurSel();
    }
    wxString want = toWx(combo_.editText());
    if (ctrl_->GetValue() != want) ctrl_->ChangeValue(want);
  }

  void onText() {
    if (!owner_.takesInput()) return;
    std::string typed;
    if (!fromWx(ctrl_->GetValue(), typed)) {
      wxString pasted = ctrl_->GetValue();
      ctrl_->ChangeValue(toWx(combo_.editText()));
      refuse(ctrl_, pasted);
      return;
    }
    owner_.user([&] { combo_.userType(typed); });
  }

  ComboBox& combo_;
  wxComboBox* ctrl_;
  unsigned shownRevision_ = 0;
  int shownSelection_ = -1;
  int listHeight_ = 0;
  // Whether the toolkit reported a change since the list last opened.
  bool chosen_ = false;
  ListWatch watch_;
  TypeAhead typeAhead_;
};

// The entries are read from the control as the list draws them, so a list
// of any length is handed over at once and no row is measured but the
// first: a native list box would copy and measure every entry.
class EntriesModel : public wxDataViewVirtualListModel {
 public:
  explicit EntriesModel(const Entries& entries) : entries_(entries) {}
  unsigned GetColumnCount() const override { return 1; }
  wxString GetColumnType(unsigned) const override { return "string"; }
  void GetValueByRow(wxVariant& value, unsigned row, unsigned) const override {
    // Guarded: the control may have changed before the next sync hands
    // the list its new length.
    value = static_cast<int>(row) < entries_.size() ? toWx(std::string(entries_.at(static_cast<int>(row))))
                                                    : wxString();
  }
  bool SetValueByRow(const wxVariant&, unsigned, unsigned) override { return false; }

 private:
  const Entries& entries_;
};

class ListBoxView : public View {
 public:
  ListBoxView(DialogWindow& owner, ListBox& list, wxWindow* parent)
      : View(owner, list),
        list_(list),
        ctrl_(new wxDataViewCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                 wxDV_SINGLE | wxDV_NO_HEADER | wxBORDER_SUNKEN)),
        model_(new EntriesModel(list.entries())) {
    ctrl_->AssociateModel(model_);
    model_->DecRef();
    column_ = ctrl_->AppendTextColumn(wxEmptyString, 0, wxDATAVIEW_CELL_INERT, 1, wxALIGN_LEFT, 0);
    column_->GetRenderer()->EnableEllipsize(wxELLIPSIZE_END);
    focusSelectsNothing(ctrl_);
    cursorKeysSelect(ctrl_);
    ctrl_->Bind(wxEVT_DATAVIEW_SELECTION_CHANGED, [this](wxDataViewEvent&) {
      int index = shownSelection();
      if (index >= 0) owner_.user([&] { list_.userSelect(index); });
    });
    // Typing moves to the first entry that begins with what was typed.
    typed_ = [this](const wxString& typed) {
      std::string cp1251;
      if (!fromWx(typed, cp1251)) return;
      const std::string& text = typeAhead_.add(cp1251, wxGetLocalTimeMillis().GetValue());
      owner_.user([&] { list_.userTypeAhead(text); });
    };
    onTyped(ctrl_, &typed_);
    shownTopRequests_ = list_.topRequests();
    list_.setTopIndexSource([this] { return topRow(ctrl_); });
  }
  ~ListBoxView() override { list_.setTopIndexSource(nullptr); }
  wxWindow* window() const override { return ctrl_; }
  // A list box scrolls: its template height holds.
  int rowUnits() const override { return 0; }
  void place(const Grid& grid) override {
    Rect r = grid.place(control_.rect());
    ctrl_->SetSize(r.x, r.y, r.w, r.h);
    fillWidth(column_, ctrl_->GetClientSize().x);
  }

 private:
  int shownSelection() const {
    wxDataViewItem item = ctrl_->GetSelection();
    return item.IsOk() ? static_cast<int>(model_->GetRow(item)) : -1;
  }

  void apply() override {
    View::apply();
    if (list_.entries().revision() != shownRevision_) {
      model_->Reset(static_cast<unsigned>(list_.GetCount()));
      shownRevision_ = list_.entries().revision();
    }
    int want = list_.GetCurSel();
    if (shownSelection() != want) {
      if (want < 0) {
        ctrl_->UnselectAll();
      } else {
        wxDataViewItem item = model_->GetItem(static_cast<unsigned>(want));
        ctrl_->Select(item);
        ctrl_->EnsureVisible(item);
      }
    }
    // After the view took its new entries in, which it finishes once the
    // events queued now are handled.
    if (list_.topRequests() != shownTopRequests_) {
      shownTopRequests_ = list_.topRequests();
      int row = list_.topIndexRequested();
      int count = list_.GetCount();
      if (row >= 0 && row < count) {
        wxDataViewCtrl* view = ctrl_;
        view->CallAfter([view, row, count] {
          scrollRowToTop(view, static_cast<unsigned>(row), static_cast<unsigned>(count));
        });
      }
    }
  }

  ListBox& list_;
  wxDataViewCtrl* ctrl_;
  EntriesModel* model_;
  wxDataViewColumn* column_ = nullptr;
  unsigned shownRevision_ = 0;
  unsigned shownTopRequests_ = 0;
  std::function<void(const wxString&)> typed_;
  TypeAhead typeAhead_;
};

// Rows are read from the control's model when the tree view draws them.
class RowsModel : public wxDataViewVirtualListModel {
 public:
  explicit RowsModel(const ListView& list) : list_(list) {}
  unsigned GetColumnCount() const override { return static_cast<unsigned>(list_.columns().size()); }
  wxString GetColumnType(unsigned) const override { return "string"; }
  void GetValueByRow(wxVariant& value, unsigned row, unsigned column) const override {
    value = toWx(list_.GetItemText(list_.itemAt(static_cast<int>(row)), static_cast<int>(column)));
  }
  bool SetValueByRow(const wxVariant&, unsigned, unsigned) override { return false; }

 private:
  const ListView& list_;
};

class ListViewView : public View {
 public:
  ListViewView(DialogWindow& owner, ListView& list, wxWindow* parent, const wxFont& font)
      : View(owner, list), list_(list), parent_(parent), font_(font) {
    create();
  }
  ~ListViewView() override { list_.setTopRowSource(nullptr); }
  wxWindow* window() const override { return ctrl_; }
  int rowUnits() const override { return 0; }
  // The user's own selection needs no mirroring.
  void refresh() override {
    if (!echo_) dirty_ = true;
  }
  // Ctrl+C: the selected rows as tab-separated lines, ready for a
  // spreadsheet.
  bool copy() override {
    std::string rows = list_.selectionAsText();
    if (rows.empty()) return false;
    copyToClipboard(toWx(rows));
    return true;
  }
  // Its rectangle is in pixels; it keeps to the client area.
  void place(const Grid& grid) override {
    Rect r = grid.placePixels(control_.rect());
    wxSize client = parent_->GetClientSize();
    r.w = std::max(0, std::min(r.w, client.x - r.x));
    r.h = std::max(0, std::min(r.h, client.y - r.y));
    rect_ = r;
    ctrl_->SetSize(r.x, r.y, r.w, r.h);
  }

 private:
  long style() const {
    long style = wxBORDER_SUNKEN;
    if (list_.multipleSelection()) style |= wxDV_MULTIPLE;
    if (list_.GetExtendedStyle() & kLvsExGridLines) style |= wxDV_HORIZ_RULES | wxDV_VERT_RULES;
    return style;
  }

  // The rules are fixed when the native view is made, so a change of the
  // extended styles makes it again.
  void create() {
    wxDataViewCtrl* old = ctrl_;
    createdStyle_ = style();
    ctrl_ = new wxDataViewCtrl(parent_, wxID_ANY, wxPoint(rect_.x, rect_.y), wxSize(rect_.w, rect_.h),
                               createdStyle_);
    ctrl_->SetFont(font_);
#ifdef __WXMSW__
    // The generic view of Windows places its header and rows on a size
    // event, which a window made at its final size never gets.
    ctrl_->SendSizeEvent();
#endif
    model_ = new RowsModel(list_);
    ctrl_->AssociateModel(model_);
    model_->DecRef();
    shownColumns_.clear();
    ctrl_->Bind(wxEVT_DATAVIEW_SELECTION_CHANGED, [this](wxDataViewEvent&) { onSelection(); });
    // The view sorts itself; the toolkit's own sorting is never asked for.
    ctrl_->Bind(wxEVT_DATAVIEW_COLUMN_HEADER_CLICK, [this](wxDataViewEvent& e) {
      int column = e.GetColumn();
      owner_.user([&] { list_.userSortBy(column); });
    });
    cellText_ = [this](int row, int column) { return toWx(list_.GetItemText(list_.itemAt(row), column)); };
    tooltipCutCells(ctrl_, &cellText_);
    cursorKeysSelect(ctrl_);
    shownResets_ = list_.resets();
    shownVisibleRequests_ = list_.visibleRequests();
    shownTopRequests_ = list_.topRequests();
    list_.setTopRowSource([this] { return topRow(ctrl_); });
    if (old != nullptr) {
      ctrl_->MoveAfterInTabOrder(old);
      old->Destroy();
    }
  }

  void apply() override {
    if (style() != createdStyle_) create();
    View::apply();
    std::vector<std::pair<std::string, int>> columns;
    for (const auto& c : list_.columns()) columns.emplace_back(c.heading, c.width);
    if (columns != shownColumns_) {
      ctrl_->ClearColumns();
      for (size_t i = 0; i < columns.size(); ++i) {
        wxDataViewColumn* column =
            ctrl_->AppendTextColumn(toWx(columns[i].first), static_cast<unsigned>(i), wxDATAVIEW_CELL_INERT,
                                    columns[i].second, wxALIGN_LEFT, wxDATAVIEW_COL_RESIZABLE);
        // A cell cut by its column ends in an ellipsis; hovering shows it whole.
        column->GetRenderer()->EnableEllipsize(wxELLIPSIZE_END);
      }
      shownColumns_ = std::move(columns);
    }
    int count = list_.GetItemCount();
    model_->Reset(static_cast<unsigned>(count));
    // After the reset, which clears the toolkit's own arrows.
    for (int i = 0; i < static_cast<int>(ctrl_->GetColumnCount()); ++i)
      showSortArrow(ctrl_->GetColumn(static_cast<unsigned>(i)), i == list_.sortColumn(),
                    list_.sortAscending());
    // Every reload shows its first row, wherever the old list was scrolled.
    if (list_.resets() != shownResets_) {
      shownResets_ = list_.resets();
      if (count > 0 && list_.topRequests() == shownTopRequests_) ctrl_->EnsureVisible(model_->GetItem(0));
    }
    wxDataViewItemArray selected;
    if (list_.sortColumn() < 0) {
      for (int i = list_.GetNextSelected(-1); i >= 0; i = list_.GetNextSelected(i))
        selected.push_back(model_->GetItem(static_cast<unsigned>(i)));
    } else {
      for (int row = 0; row < count; ++row)
        if (list_.isSelected(list_.itemAt(row)))
          selected.push_back(model_->GetItem(static_cast<unsigned>(row)));
    }
    if (selected.empty())
      ctrl_->UnselectAll();
    else
      ctrl_->SetSelections(selected);
    // After the reload's own scroll to the top, which it overrides.
    if (list_.visibleRequests() != shownVisibleRequests_) {
      shownVisibleRequests_ = list_.visibleRequests();
      int row = list_.rowOf(list_.visibleItem());
      if (row >= 0) ctrl_->EnsureVisible(model_->GetItem(static_cast<unsigned>(row)));
    }
#ifdef __WXGTK__
    // The view leaves for its next idle time a request to draw all of it
    // again, and that comes after the toolkit has drawn the new rows: the
    // list would be painted twice, the second time a frame later. Made now,
    // the request joins the frame that draws the rows.
    ctrl_->OnInternalIdle();
#endif
    // After the view took its new rows in, which it finishes once the
    // events queued now are handled.
    if (list_.topRequests() != shownTopRequests_) {
      shownTopRequests_ = list_.topRequests();
      int row = list_.topRowRequested();
      if (row >= 0 && row < count) {
        wxDataViewCtrl* view = ctrl_;
        view->CallAfter([view, row, count] {
          scrollRowToTop(view, static_cast<unsigned>(row), static_cast<unsigned>(count));
        });
      }
    }
  }

  void onSelection() {
    if (!owner_.takesInput()) return;
    wxDataViewItemArray selected;
    ctrl_->GetSelections(selected);
    std::vector<int> rows;
    rows.reserve(selected.size());
    for (const auto& item : selected) rows.push_back(list_.itemAt(static_cast<int>(model_->GetRow(item))));
    std::sort(rows.begin(), rows.end());
    echo_ = true;
    owner_.user([&] { list_.userSetSelection(rows); });
    echo_ = false;
  }

  ListView& list_;
  wxWindow* parent_;
  wxFont font_;
  wxDataViewCtrl* ctrl_ = nullptr;
  RowsModel* model_ = nullptr;
  long createdStyle_ = 0;
  Rect rect_;
  std::vector<std::pair<std::string, int>> shownColumns_;
  unsigned shownResets_ = 0;
  unsigned shownVisibleRequests_ = 0;
  unsigned shownTopRequests_ = 0;
  std::function<wxString(int, int)> cellText_;
  bool echo_ = false;
};

}  // namespace

std::unique_ptr<View> makeView(DialogWindow& owner, Control& control, const ControlTemplate* fromTemplate,
                               wxWindow* parent, const wxFont& font) {
  std::unique_ptr<View> view;
  switch (control.kind()) {
    case ControlKind::kPushButton:
    case ControlKind::kDefPushButton:
      view = std::make_unique<ButtonView>(owner, static_cast<Button&>(control), parent);
      break;
    case ControlKind::kStatic:
      view = std::make_unique<LabelView>(owner, control, parent);
      break;
    case ControlKind::kGroupBox:
      view = std::make_unique<GroupView>(owner, control, parent);
      break;
    case ControlKind::kIcon:
      view = std::make_unique<IconView>(owner, control, fromTemplate ? fromTemplate->icon : nullptr, parent);
      break;
    case ControlKind::kEdit:
      view = std::make_unique<EditView>(owner, static_cast<Edit&>(control), parent);
      break;
    case ControlKind::kComboBox:
      view = std::make_unique<ComboView>(owner, static_cast<ComboBox&>(control), parent);
      break;
    case ControlKind::kListBox:
      view = std::make_unique<ListBoxView>(owner, static_cast<ListBox&>(control), parent);
      break;
    case ControlKind::kListView:
      return std::make_unique<ListViewView>(owner, static_cast<ListView&>(control), parent, font);
  }
  view->window()->SetFont(font);
  return view;
}

}  // namespace ui::wx
