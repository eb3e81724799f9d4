/*
 * Builds and shortens caption strings, counting bytes; text that already fits comes back
 * unchanged.
 */
#include "framework/model/titles.h"

std::string ShortenPath(const std::string& path, size_t max) {
  if (path.size() <= max) return path;
  const size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string dots = "/.../";
  if (max >= name.size() + dots.size()) return dots + name;
  if (name.size() > max) {
    // With max 10, k is 3 and the result has 9 characters; an odd remainder is dropped so both
    // ends match.
    const size_t k = max >= 3 ? (max - 3) / 2 : 0;
    return name.substr(0, k) + "..." + name.substr(name.size() - k);
  }
  return name;
}

std::string TitleWithTag(const std::string& title, const std::string& tag) {
  return tag.empty() ? title : title + "{" + tag + "}";
}

std::string FitText(const std::string& text, size_t max) { return text.size() <= max ? text : text.substr(0, max); }
