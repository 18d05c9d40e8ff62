#pragma once
// The list of every file of the demo content pack and how to make it.
#include <filesystem>
#include <vector>

#include "tools/gen_content/runner.h"

namespace gen {

class Font;

// Jobs for out/players/<id>.webp, out/ui/*.png and out/sounds/*.wav. The heavy pictures come
// first so the workers finish together.
std::vector<Job> contentJobs(const std::filesystem::path& out, const Font& font);

}  // namespace gen
