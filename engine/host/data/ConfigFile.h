// The host engine's reading of a configuration file: the sections and keys of its own,
// kept in file order. Section names and keys are compared exactly, as the library does.
#ifndef QX_HOST_CONFIG_FILE_H
#define QX_HOST_CONFIG_FILE_H

#include <string>
#include <utility>
#include <vector>

namespace QxHost {

class ConfigFile {
 public:
  using Entry = std::pair<std::string, std::string>;
  struct Section {
    std::string name;
    std::vector<Entry> entries;
    int line = 0;             // of the "[name]" header
    std::vector<int> lines;   // of each entry
  };

  // Reads the whole file: "[name]" headers, "key=value" lines (both trimmed of blanks and
  // tabs), ";" and "#" comment lines. False with the reason when it cannot be read.
  bool Load(const std::string& path, std::string& error);

  // The value of `key` in the first section called `section`; null when there is none.
  const std::string* Get(const std::string& section, const std::string& key) const;
  // The first section of that name; null when there is none.
  const Section* Find(const std::string& section) const;
  const std::vector<Section>& Sections() const { return sections_; }
  const std::string& Path() const { return path_; }
  // "PATH line N" of a section's header, or of one of its entries (a reference into
  // `section.entries`), for messages that point the user at the line to mend.
  std::string Where(const Section& section) const;
  std::string Where(const Section& section, const Entry& entry) const;

  // `text` without the blanks, tabs, CRs and LFs at its ends.
  static std::string Trim(const std::string& text);

 private:
  std::vector<Section> sections_;
  std::string path_;
};

}  // namespace QxHost

#endif  // QX_HOST_CONFIG_FILE_H
