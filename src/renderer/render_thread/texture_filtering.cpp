#include "renderer/render_thread/texture_filtering.h"

#include <cstring>

#include "host/hook_table.h"
#include "host/thread_check.h"
#include "modframe/gles.h"
#include "modframe/log_texts.h"
#include "settings/effect_settings.h"

float MaxAnisotropy = 0.0f;

void OnRenderInit(char*& data)
{
    MarkRenderThread();
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    logline::GlesVersion(version != nullptr ? version : "");
    // Left at 0 when the query fails.
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &MaxAnisotropy);
    logline::MaxAnisotropy(static_cast<double>(MaxAnisotropy));
    Hooks.oldRQInit(data);
}

void OnTextureSetup(uint32_t target, uint32_t value)
{
    ExpectRenderThread(__func__);
    // The host leaves the texture it set up bound, so the parameter reaches that texture.
    Hooks.oldTextureSetup(target, value);
    if (target == GL_TEXTURE_2D && MaxAnisotropy > 1.0f) {
        // Read at each set-up, so a change applies to textures set up afterwards; not clamped.
        const int32_t level = ReadInt(MiscAnisotropy);
        if (level >= 2) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, level);
    }
}

void OnShaderCompileFailed(const char* text)
{
    logline::CompileFailed();
    logline::DriverMessage(text);
    Hooks.oldShaderCompileFailed(text);
}

bool HasExtension(const char* name)
{
    const auto* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    const size_t length = strlen(name);
    for (const char* at = list; at != nullptr && (at = strstr(at, name)) != nullptr; at += length) {
        if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0')) return true;
    }
    return false;
}
