#pragma once
// The four pages of the options sheet as dialog templates: "User interface" (107), "File"
// (165), "Misc" (108) and "Advanced" (164). All pages have the same size, so the sheet does
// not change size when the tabs are switched. Constant data: any thread may read it.

#include "resources/DialogTemplate.h"

namespace tw {

inline constexpr unsigned kUserInterfacePageId = 107;
inline constexpr unsigned kMiscPageId = 108;
inline constexpr unsigned kAdvancedPageId = 164;
inline constexpr unsigned kFilePageId = 165;

// The template of one of the four pages, or null for another number.
const DialogTemplate* FindOptionsPageTemplate(unsigned id);

// The page's caption, which the sheet shows as its tab title; "" for another number.
const char* OptionsPageTitle(unsigned id);

}  // namespace tw
