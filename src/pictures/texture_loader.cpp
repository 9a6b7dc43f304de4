#include "pictures/texture_loader.h"

TextureLoader textureLoader;

TextureLoader::TextureLoader() = default;  // Placeholder until the picture loader lands.

TextureLoader::~TextureLoader() = default;
