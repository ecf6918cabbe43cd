/*
 * Both directions pass through UTF-8, which wxString reads and writes directly and the text module
 * converts to and from Windows-1251.
 */
#include "ui/wx/wx_text.h"

#include "text/cp1251.h"

namespace ui::wx {

wxString toWx(const std::string& cp1251) {
  return wxString::FromUTF8(text::toUtf8(cp1251));
}

bool fromWx(const wxString& text, std::string& cp1251) {
  const wxScopedCharBuffer utf8 = text.utf8_str();
  return text::fromUtf8(std::string_view(utf8.data(), utf8.length()), cp1251);
}

}  // namespace ui::wx
