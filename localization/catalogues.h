#pragma once
// The languages the game speaks and their catalogues. English is the sources' own language; every
// other one is a gettext catalogue (po/<code>.po, compiled by the build to locale/<code>.mo beside
// the scene files) named in po/LINGUAS, the one list a new language is added to.
//
// A catalogue is read the first time its language is asked for and kept. One that is missing or
// damaged is said once in the log (which file, what is wrong) and its language speaks English.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace localization {

inline constexpr const char* kSourceLanguage = "en";

// "en" first, then po/LINGUAS in its order.
const std::vector<std::string>& languages();
bool isListed(std::string_view code);
// "en, tr, es": for a message about a language that is not listed.
std::string listedLanguages();

// Where the compiled catalogues are (<data>/locale). Until it is set: locale/ beside the program.
void setCatalogueFolder(std::string folder);
const std::string& catalogueFolder();
// Forgets the catalogues read so far (a test that swaps the folder).
void forgetCatalogues();

// The language the game speaks now: the player's setting when it names a listed language, else
// the device's system language. Read at every call.
std::string chosenLanguage();

// The text in `language` of the English `en` under `context` (the text's key); `en` itself for
// English, for a language without a catalogue and for a text its catalogue leaves untranslated.
std::string translate(const std::string& language, std::string_view context, std::string_view en);
// The same for a text that shows the number n: the catalogue's form for n by its Plural-Forms,
// English's form (enOne for 1, enOther else) where there is none.
std::string translatePlural(const std::string& language, std::string_view context, std::string_view enOne,
                            std::string_view enOther, std::uint64_t n);

// Every "%1" in text replaced by value.
std::string withNumber(std::string text, std::uint64_t value);

}  // namespace localization

// The marks xgettext finds the texts by (po/update_pot.sh): a text's key (its msgctxt) and its
// English words. They leave the pair as it is, for a table's row.
#define PQ_TEXT(key, en) key, en
#define PQ_PLURAL(key, one, other) key, one, other
