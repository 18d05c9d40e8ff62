/*
 * Joins the lists of pictures, portraits and sounds into one list of jobs, each pairing an output
 * path with a function that makes its bytes. Drawing and synthesis wait until make is called. Jobs
 * refer to font, which must outlive them, but copy draw, make and id.
 */
#include "tools/gen_content/pack.h"

#include "tools/gen_content/audio_synth.h"
#include "tools/gen_content/house_ads.h"
#include "tools/gen_content/png_writer.h"
#include "tools/gen_content/portrait.h"
#include "tools/gen_content/ui_looks.h"
#include "tools/gen_content/wav_writer.h"
#include "tools/gen_content/webp_writer.h"

namespace gen {

std::vector<Job> contentJobs(const std::filesystem::path& out, const Font& font) {
  std::vector<Job> jobs;
  jobs.push_back({"sounds", out / "sounds" / "music.wav", [] { return encodeWav(musicLoop()); }});
  // Ads share out/ui with the UI looks, so a file name must not occur in both lists: two jobs
  // would write one path.
  for (const Look& look : houseAds())
    jobs.push_back({"ads", out / "ui" / look.file, [&font, draw = look.draw] { return encodePng(draw(font)); }});
  for (const Look& look : uiLooks())
    jobs.push_back({"ui", out / "ui" / look.file, [&font, draw = look.draw] { return encodePng(draw(font)); }});
  for (const Look& look : appIcons())
    jobs.push_back({"icons", out / "icons" / look.file, [&font, draw = look.draw] { return encodePng(draw(font)); }});
  // Portraits are photos: lossy WebP at a tenth of a PNG's size (also what a page downloads).
  for (int id = 1; id <= kPlayerCount; ++id)
    jobs.push_back({"players", out / "players" / (std::to_string(id) + ".webp"),
                    [&font, id] { return encodeWebp(drawPortrait(id, font)); },
                    {out / "players" / (std::to_string(id) + ".png")}});
  // Likewise, no effect may be called music.wav.
  for (const SoundEffect& fx : soundEffects())
    jobs.push_back({"sounds", out / "sounds" / fx.file, [make = fx.make] { return encodeWav(make()); }});
  return jobs;
}

}  // namespace gen
