// Configuration file reading of the host engine.
#include "ConfigFile.h"

#include <fstream>

namespace QxHost {

// Text of blanks alone gives an empty string; the early return is needed because substr throws for
// a start of npos.
std::string ConfigFile::Trim(const std::string& text) {
  std::size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return std::string();
  std::size_t end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

// Old sections are dropped before opening, so a failed load leaves none behind.
bool ConfigFile::Load(const std::string& path, std::string& error) {
  sections_.clear();
  path_ = path;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::string line;
  Section* current = nullptr;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::string text = Trim(line);
    if (text.empty() || text[0] == ';' || text[0] == '#') continue;
    if (text[0] == '[') {
      std::size_t close = text.find(']');
      if (close == std::string::npos) continue;
      // Growing the vector can move its sections, so `current` is taken anew right after.
      sections_.emplace_back();
      current = &sections_.back();
      current->name = Trim(text.substr(1, close - 1));
      current->line = number;
      continue;
    }
    // Only the first "=" splits: "a=b=c" gives key "a" and value "b=c". Entries before the first
    // header are ignored.
    std::size_t equals = text.find('=');
    if (current == nullptr || equals == std::string::npos) continue;
    current->entries.emplace_back(Trim(text.substr(0, equals)), Trim(text.substr(equals + 1)));
    // Kept in step with `entries`, as Where looks up both by one index.
    current->lines.push_back(number);
  }
  return true;
}

std::string ConfigFile::Where(const Section& section) const {
  return path_ + " line " + std::to_string(section.line);
}

// The index comes from the entry's address, so a copy of an entry will not do.
std::string ConfigFile::Where(const Section& section, const Entry& entry) const {
  std::size_t index = static_cast<std::size_t>(&entry - section.entries.data());
  if (index >= section.lines.size()) return Where(section);
  return path_ + " line " + std::to_string(section.lines[index]);
}

const ConfigFile::Section* ConfigFile::Find(const std::string& section) const {
  for (const Section& s : sections_) {
    if (s.name == section) return &s;
  }
  return nullptr;
}

// When a key is repeated, its first entry wins.
const std::string* ConfigFile::Get(const std::string& section, const std::string& key) const {
  const Section* s = Find(section);
  if (s == nullptr) return nullptr;
  for (const Entry& e : s->entries) {
    if (e.first == key) return &e.second;
  }
  return nullptr;
}

}  // namespace QxHost
