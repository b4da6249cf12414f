// Shared set-up of the renderer's unit tests: the effect settings at their defaults in entries
// the test owns, the recording host and GL, and the renderer's program state as at load.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>

#include "fake_aml.h"
#include "modframe/log.h"
#include "recording_gl.h"
#include "recording_host.h"
#include "renderer/effect_programs.h"
#include "settings/effect_settings.h"
#include "test_files.h"

namespace renderertest {

// Stands in for the bound entries while it lives; readers see the table's names and defaults, and
// no out-of-bounds count has been reported.
class DefaultSettings {
public:
    DefaultSettings()
    {
        for (int i = 0; i < kEffectSettingCount; ++i) {
            const EffectSetting& setting = EffectSettingTable[i];
            bound[i] = *setting.entry;
            snprintf(entries[i].szSection, sizeof entries[i].szSection, "%s", setting.def.section);
            snprintf(entries[i].szKey, sizeof entries[i].szKey, "%s", setting.def.key);
            entries[i].fValue = setting.def.defaultValue;
            entries[i].nValue = static_cast<int32_t>(setting.def.defaultValue);
            *setting.entry = &entries[i];
        }
        BloomBlurPassCount.reported = false;
        DofBlurPassCount.reported = false;
    }
    ~DefaultSettings()
    {
        for (int i = 0; i < kEffectSettingCount; ++i) *EffectSettingTable[i].entry = bound[i];
    }
    DefaultSettings(const DefaultSettings&) = delete;
    DefaultSettings& operator=(const DefaultSettings&) = delete;

private:
    ConfigEntry entries[kEffectSettingCount] = {};
    ConfigEntry* bound[kEffectSettingCount] = {};
};

inline void ResetPrograms()
{
    EffectPrograms.handles = {};
    EffectPrograms.created.store(false);
    EffectPrograms.idRange = {-1, -1};
    for (bool& tried : EffectPrograms.lateTried) tried = false;
    if (EffectPrograms.configured != nullptr) EffectPrograms.configured->clear();
}

// Every program present, named 100 (grading) to 110 (trails) in creation order.
inline void MakeAllPrograms()
{
    EffectProgramHandles& p = EffectPrograms.handles;
    int32_t name = 100;
    for (CustomShaderHandle* handle : {&p.grading, &p.fxaa, &p.colorCorrection, &p.vignette, &p.bloom,
             &p.bloomBlur, &p.bloomDarken, &p.dof, &p.dofBlur, &p.emboss, &p.trails})
        *handle = rechost::MakeProgram(name++);
}

class RendererTest : public testing::Test {
protected:
    void SetUp() override
    {
        rechost::Install();
        recgl::Reset();
        ResetPrograms();
        folder = testfiles::MakeTempFolder();
        fake_aml::SetLogFolder(folder.c_str());
        OpenLog(kLogFileName);
    }
    void TearDown() override { ResetPrograms(); }
    std::string LogText() const { return testfiles::ReadFile(folder + kLogFileName); }

    DefaultSettings settings;
    std::string folder; // also the log folder
};

} // namespace renderertest
