#pragma once

// The declarations the modern layout writes the same whatever the settings, shared by the
// writer and the code reader, which reads them back.
namespace pelmora::modernstyles {

// Opens the style of each of the two controls.
inline constexpr char kControl[] =
    "all:unset!important;flex:none!important;box-sizing:border-box!important;direction:ltr!important;"
    "unicode-bidi:normal!important;outline:revert!important;";

// The hot-words line's style, up to its colour.
inline constexpr char kHotWordsLine[] =
    "all:initial!important;display:block!important;margin-top:5px!important;font:12px/18px sans-serif!important;"
    "direction:ltr!important;unicode-bidi:normal!important;";

// Each hot word's link: the rest it inherits from the line.
inline constexpr char kHotWordLink[] =
    "all:unset!important;unicode-bidi:normal!important;cursor:pointer!important;outline:revert!important";

}  // namespace pelmora::modernstyles
