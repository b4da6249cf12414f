// The stb library's code, apart from ours: the labels' font (PNG files are desktop/common's).
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
