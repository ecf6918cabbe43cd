#pragma once
// Windows-1251 inside, the toolkit's Unicode on screen.

#include <wx/string.h>

#include <string>

namespace ui::wx {

wxString toWx(const std::string& cp1251);
// False when the text holds a character Windows-1251 cannot hold.
bool fromWx(const wxString& text, std::string& cp1251);

}  // namespace ui::wx
