// Fuzz target: a file of arbitrary bytes read as lines and parsed as a configuration
// document, and rewritten with a line deleted and a line inserted. Each result is checked
// against a plain model of the format, not only for memory errors.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Config/CIniFile.h"
#include "Config/CTextFile.h"
#include "FuzzFiles.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// The lines of the bytes as the text file promises them: a line ends at LF, CR LF or a
// lone CR, a last line without a line end counts, and a line's text ends at a zero byte.
std::vector<std::string> ModelLines(const std::uint8_t* bytes, std::size_t size) {
  std::vector<std::string> lines;
  std::string line;
  bool open = false;
  for (std::size_t i = 0; i < size; ++i) {
    char c = static_cast<char>(bytes[i]);
    if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < size && bytes[i + 1] == '\n') ++i;
      lines.push_back(line.c_str());
      line.clear();
      open = false;
    } else {
      line.push_back(c);
      open = true;
    }
  }
  if (open) lines.push_back(line.c_str());
  return lines;
}

std::string JoinCrLf(const std::vector<std::string>& lines) {
  std::string joined;
  for (const std::string& line : lines) joined += line + "\r\n";
  return joined;
}

std::string ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A stored name, key or value: not empty, within its limit, not beginning or ending in a
// blank, and without line ends.
bool IsStoredText(const char* text, std::size_t limit) {
  std::size_t length = std::strlen(text);
  return length > 0 && length <= limit && !IsBlank(text[0]) && !IsBlank(text[length - 1]) &&
         std::strpbrk(text, "\r\n") == nullptr;
}

void CheckLines(const char* path, const std::vector<std::string>& model) {
  Velmor::CTextFile file;
  Check(file.Open(path, "rb") == 1);
  std::size_t count = 0;
  for (const char* line = file.NextLine(nullptr); line != nullptr; line = file.NextLine(nullptr)) {
    Check(count < model.size() && model[count] == line);
    ++count;
  }
  Check(count == model.size());
}

void CheckDocument(const char* path) {
  Velmor::CIniFile document;
  Check(document.Open(path, "r") == 1);
  document.Close();  // lookups are answered from memory
  for (Velmor::CIniSection* section = document.m_sections.m_first; section != nullptr;
       section = section->m_next) {
    // The name is stored trimmed, since the header was; it may keep its opening bracket.
    Check(std::strlen(section->m_name) > 0 && std::strlen(section->m_name) <= Velmor::kIniNameMax);
    for (Velmor::CIniSection* other = section->m_next; other != nullptr; other = other->m_next) {
      Check(std::strcmp(section->m_name, other->m_name) != 0);
    }
    std::size_t nameLength = std::strlen(section->m_name);
    bool bracketed = section->m_name[0] == '[' && section->m_name[nameLength - 1] == ']';
    if (!bracketed) Check(document.m_sections.FindSection(section->m_name) == section);

    for (Velmor::CIniEntry* entry = section->m_firstEntry; entry != nullptr; entry = entry->next) {
      Check(IsStoredText(entry->key, Velmor::kIniNameMax));
      Check(IsStoredText(entry->value, Velmor::kIniValueMax));
      // A lookup finds the first entry of the key.
      char value[Velmor::kIniValueMax + 1];
      Check(section->GetValue(entry->key, value) == 1);
      Check(std::strcmp(value, section->FindEntry(entry->key)->value) == 0);
    }
  }
}

// Deletes one line and inserts one, and compares the files with the model.
void CheckRewrites(const char* path, const std::vector<std::string>& model, int choice) {
  int count = static_cast<int>(model.size());
  int index = choice % (count + 2);
  {
    Velmor::CTextFile file;
    Check(file.Open(path, "r+b") == 1);
    Check(file.DeleteLine(index) == 1);
  }
  std::vector<std::string> expected = model;
  if (index < count) expected.erase(expected.begin() + index);
  Check(ReadFile(path) == JoinCrLf(expected));

  int after = index - 1;  // -1: ahead of the first line
  {
    Velmor::CTextFile file;
    Check(file.Open(path, "r+b") == 1);
    Check(file.InsertLine(after, "inserted", 1) == 1);
  }
  if (after + 1 < static_cast<int>(expected.size())) expected.insert(expected.begin() + (after + 1), "inserted");
  Check(ReadFile(path) == JoinCrLf(expected));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* path = WriteScratchFile(data, size);
  std::vector<std::string> model = ModelLines(data, size);
  CheckLines(path, model);
  CheckDocument(path);
  CheckRewrites(path, model, size > 0 ? data[0] : 0);
  return 0;
}
