// pitchquiz-make-pack: `pitchquiz --make-pack ROSTER PHOTOS OUT` hands its whole command line to
// this program (app/pack_builder.h), the only one that links the photo libraries.
#include <exception>
#include <iostream>

#include "app/data_paths.h"
#include "app/make_pack.h"
#include "app/options.h"
#include "app/run.h"

int main(int argc, char** argv) {
  app::prepareProcess();
  app::setFoldersBelowPrefix(2);  // <prefix>/libexec/pitchquiz: the game's data is found from there
  app::Options options;
  if (auto code = app::parseOptions(argc, argv, options)) return *code;
  if (options.makePack.empty()) {
    std::cerr << "pitchquiz-make-pack: this program makes content packs for the game: "
                 "pitchquiz --make-pack ROSTER PHOTOS OUT\n";
    return app::kUsageError;
  }
  try {
    return app::makePack(options.makePack[0], options.makePack[1], options.makePack[2], options.sceneDir,
                         options.format == "json", options.crop);
  } catch (const std::exception& e) {
    std::cerr << "pitchquiz: " << e.what() << "\n";
    return 1;
  }
}
