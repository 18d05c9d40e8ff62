/*
 * Fills the ImageLibrary table with SDL2_image's linked functions and adds a WebP decoder that
 * calls libwebp directly, writing into an SDL surface's pixels. The table is built on the first
 * call of imageLibrary(), and its why stays empty because nothing is loaded at run time.
 */
#include <SDL_image.h>
#include <webp/decode.h>

#include "platform/sdl/image_library.h"

namespace platform_sdl {
namespace {

// The caller owns the surface returned; on null the reason is in SDL_GetError(), and a surface
// already made has been freed.
SDL_Surface* loadWebpSized(const void* bytes, std::size_t size, int width, int height) {
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!out) return nullptr;
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) {
    SDL_FreeSurface(out);
    SDL_SetError("the WebP decoder does not start");
    return nullptr;
  }
  WebPBitstreamFeatures& features = config.input;
  if (WebPGetFeatures(static_cast<const uint8_t*>(bytes), size, &features) != VP8_STATUS_OK) {
    SDL_FreeSurface(out);
    SDL_SetError("not a WebP picture");
    return nullptr;
  }
  // The shape is not kept here: a 400x300 picture asked for at 200x200 comes out squeezed.
  if (width != features.width || height != features.height) {
    config.options.use_scaling = 1;
    config.options.scaled_width = width;
    config.options.scaled_height = height;
  }
  // ARGB8888 is B, G, R, A in memory on a little-endian machine (every browser's wasm).
  config.output.colorspace = SDL_BYTEORDER == SDL_LIL_ENDIAN ? MODE_BGRA : MODE_ARGB;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = static_cast<uint8_t*>(out->pixels);
  config.output.u.RGBA.stride = out->pitch;
  config.output.u.RGBA.size = static_cast<std::size_t>(out->pitch) * static_cast<std::size_t>(height);
  const VP8StatusCode status = WebPDecode(static_cast<const uint8_t*>(bytes), size, &config);
  WebPFreeDecBuffer(&config.output);  // frees nothing of ours: the pixels are the surface's
  if (status != VP8_STATUS_OK) {
    SDL_FreeSurface(out);
    SDL_SetError("the WebP data is damaged or cut short (libwebp status %d)", static_cast<int>(status));
    return nullptr;
  }
  return out;
}

}  // namespace

const ImageLibrary& imageLibrary() {
  static const ImageLibrary lib = [] {
    IMG_Init(IMG_INIT_JPG | IMG_INIT_WEBP);
    // The order must follow the struct's fields: loadJpg and loadWebp share a type, so swapping
    // them would still compile.
    return ImageLibrary{IMG_LoadJPG_RW, IMG_LoadWEBP_RW, IMG_SavePNG, IMG_SaveJPG, loadWebpSized, {}};
  }();
  return lib;
}

}  // namespace platform_sdl
