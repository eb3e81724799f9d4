// Window titles: long paths shortened for a caption, and the caption tag.
#pragma once
#include <cstddef>
#include <string>

// The path itself when it has at most max characters; otherwise "/.../" and
// the file name, or, when even that is too long, the name's first and last
// characters around "...".
std::string ShortenPath(const std::string& path, size_t max);
// The title followed by "{tag}" when a tag is set.
std::string TitleWithTag(const std::string& title, const std::string& tag);
// Cuts text to at most max characters.
std::string FitText(const std::string& text, size_t max);
