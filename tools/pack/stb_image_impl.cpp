// The one translation unit that compiles Debian's stb_image (libstb-dev) into
// kestrel-pack, limited to the three kinds of pictures authors give. Files are
// read by the caller, so no stdio code is needed.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#include <stb/stb_image.h>
