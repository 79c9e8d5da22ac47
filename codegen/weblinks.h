#pragma once

// The publisher's pages, over https: a page of the window's browser runs its scripts there, so
// nobody on the way may change them. Documentation host names: nothing real is contacted.
namespace pelmora::weblinks {

inline constexpr char kStartPage[] = "https://pelmora.example.com/";
inline constexpr char kAnnouncementPage[] = "https://pelmora.example.com:1000/";
inline constexpr char kDownloadPage[] = "https://share.example.net/s/pelmora-downloads";

}  // namespace pelmora::weblinks
