// stb_vorbis (Debian's libstb-dev ships it as one header holding the decoder): its one translation
// unit, compiled as C++, with only the in-memory decoder used. The header's folder is a system
// include folder of engine_audio, so its own warnings stay out of ours.
#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#include <stb_vorbis.h>
