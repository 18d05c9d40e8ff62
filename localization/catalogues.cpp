#include "localization/catalogues.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "core/content_file.h"
#include "core/platform.h"
#include "core/trace.h"
#include "languages.h"  // generated from po/LINGUAS by the build
#include "localization/mo_catalogue.h"
#include "progress/player_settings.h"

namespace localization {
namespace {

constexpr std::size_t kMaxCatalogueBytes = std::size_t{1} << 20;  // ours are a few KiB

// Until the app names the game data's: locale/ beside the program, where the build tree has them
// for the game and its test programs alike (no build path is kept in the program).
std::string besideTheProgram() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("locale") : (exe.parent_path() / "locale").string();
}

struct Shelf {
  std::mutex mutex;
  std::string folder = besideTheProgram();
  // nullptr: read and found wanting (said once); English then.
  std::map<std::string, std::unique_ptr<const MoCatalogue>, std::less<>> read;
};

Shelf& shelf() {
  static Shelf s;
  return s;
}

std::unique_ptr<const MoCatalogue> load(const std::string& folder, const std::string& code) {
  const std::string path = folder + "/" + code + ".mo";
  const core::ContentFile file = core::readContentFile(path, kMaxCatalogueBytes);
  if (!file.ok()) {
    core::logWarning("pitchquiz: the " + code + " catalogue " + path + " " +
                     (file.fault == core::ContentFile::Fault::missing ? std::string("is missing") : file.why) +
                     "; its texts are shown in English");
    return nullptr;
  }
  try {
    return std::make_unique<const MoCatalogue>(MoCatalogue::parse(file.bytes));
  } catch (const CatalogueError& e) {
    core::logWarning("pitchquiz: the " + code + " catalogue " + path + " is damaged: " + e.what() +
                     "; its texts are shown in English");
    return nullptr;
  }
}

// The catalogue of a listed language other than English, read once; nullptr when there is none.
const MoCatalogue* catalogueOf(const std::string& code) {
  if (code == kSourceLanguage || !isListed(code)) return nullptr;
  Shelf& s = shelf();
  std::lock_guard lock(s.mutex);
  auto it = s.read.find(code);
  if (it == s.read.end()) it = s.read.emplace(code, load(s.folder, code)).first;
  return it->second.get();
}

}  // namespace

const std::vector<std::string>& languages() {
  static const std::vector<std::string> list = [] {
    std::vector<std::string> out{kSourceLanguage};
    for (const char* code : pitchquiz_languages::kCatalogueLanguages) out.emplace_back(code);
    return out;
  }();
  return list;
}

bool isListed(std::string_view code) {
  for (const std::string& l : languages())
    if (l == code) return true;
  return false;
}

std::string listedLanguages() {
  std::string out;
  for (const std::string& l : languages()) out += (out.empty() ? "" : ", ") + l;
  return out;
}

void setCatalogueFolder(std::string folder) {
  Shelf& s = shelf();
  std::lock_guard lock(s.mutex);
  if (folder != s.folder) s.read.clear();
  s.folder = std::move(folder);
}

const std::string& catalogueFolder() { return shelf().folder; }

void forgetCatalogues() {
  Shelf& s = shelf();
  std::lock_guard lock(s.mutex);
  s.read.clear();
}

std::string chosenLanguage() {
  const std::string chosen = progress::languageChoice();
  if (isListed(chosen)) return chosen;  // "" (the system's) and a code no longer listed are not
  const std::string system = core::device().systemLanguage();
  return isListed(system) ? system : kSourceLanguage;
}

std::string translate(const std::string& language, std::string_view context, std::string_view en) {
  if (const MoCatalogue* c = catalogueOf(language))
    if (const std::string* t = c->find(context, en)) return *t;
  return std::string(en);
}

std::string translatePlural(const std::string& language, std::string_view context, std::string_view enOne,
                            std::string_view enOther, std::uint64_t n) {
  if (const MoCatalogue* c = catalogueOf(language))
    if (const std::string* t = c->findPlural(context, enOne, n)) return *t;
  return std::string(n == 1 ? enOne : enOther);
}

std::string withNumber(std::string text, std::uint64_t value) {
  const std::string number = std::to_string(value);
  for (std::size_t at = text.find("%1"); at != std::string::npos; at = text.find("%1", at + number.size()))
    text.replace(at, 2, number);
  return text;
}

}  // namespace localization
