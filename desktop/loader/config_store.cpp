// "AMLConfig": stores of texts by section and key, one INI file per mod id in the config folder.
// A write that the saved file would not read back as written is refused and reported, so that a
// save and a load never turn one entry into another.
#include <deque>
#include <mutex>
#include <string>

#include "aml_standin.h"
#include "ini_store.h"
#include "loader_internal.h"
#include "modframe/aml.h"

namespace {

// Guards everything below. Handle h names stores[h - 1]; a deque, so that creating a store
// never moves the texts of another one.
std::mutex mutex;
std::deque<IniDocument> stores;
std::string configFolder = "./";

IniDocument* StoreOf(uint32_t handle)
{
    if (handle == 0 || handle > stores.size()) return nullptr;
    return &stores[handle - 1];
}

std::string PathOf(const char* modId) { return configFolder + modId + ".ini"; }

std::string StoreText(uint32_t handle) { return "store " + std::to_string(handle); }

class ConfigInterfaceImpl final : public AMLConfig {
public:
    uint32_t CreateStore() override
    {
        std::lock_guard<std::mutex> lock(mutex);
        stores.emplace_back();
        return static_cast<uint32_t>(stores.size());
    }

    // Replaces what the store held with the file's texts.
    void LoadStore(uint32_t store, const char* modId) override
    {
        std::string problem;
        {
            std::lock_guard<std::mutex> lock(mutex);
            IniDocument* document = StoreOf(store);
            if (document == nullptr || modId == nullptr) {
                problem = "LoadStore: no " + StoreText(store) + " or no mod id";
            } else if (std::string error; !LoadIniFile(PathOf(modId), *document, error)) {
                problem = "LoadStore: " + error;
            }
        }
        if (!problem.empty()) ReportProblem(problem);
    }

    void SaveStore(uint32_t store, const char* modId) override
    {
        std::string problem;
        {
            std::lock_guard<std::mutex> lock(mutex);
            const IniDocument* document = StoreOf(store);
            if (document == nullptr || modId == nullptr) {
                problem = "SaveStore: no " + StoreText(store) + " or no mod id";
            } else if (std::string error; !SaveIniFile(PathOf(modId), *document, error)) {
                problem = "SaveStore: " + error;
            }
        }
        // The diagnostic first: whoever sees the failed save finds its reason.
        if (!problem.empty()) ReportProblem(problem);
        RecordEvent(
            problem.empty() ? AmlStandInSaveStore : AmlStandInSaveStoreFailed, modId, nullptr, nullptr);
    }

    // The text stays where it is until this key is written or its store loaded again.
    const char* ReadValue(uint32_t store, const char* section, const char* key) override
    {
        if (section == nullptr || key == nullptr) return "";
        std::lock_guard<std::mutex> lock(mutex);
        const IniDocument* document = StoreOf(store);
        const std::string* value = document != nullptr ? FindIniValue(*document, section, key) : nullptr;
        return value != nullptr ? value->c_str() : "";
    }

    void WriteValue(uint32_t store, const char* section, const char* key, const char* value) override
    {
        std::string problem;
        {
            std::lock_guard<std::mutex> lock(mutex);
            IniDocument* document = StoreOf(store);
            if (document == nullptr || section == nullptr || key == nullptr || value == nullptr) {
                problem = "WriteValue: no " + StoreText(store) + " or a null text";
            } else if (const char* reason = IniEntryProblem(section, key, value)) {
                // Saved, it would read back as another entry or another text, or overwrite one.
                problem = "WriteValue: [" + std::string(section) + "] " + key + " " + reason +
                    ": refused, as it would not read back from the file as written";
            } else {
                SetIniValue(*document, section, key, value);
            }
        }
        if (!problem.empty()) ReportProblem(problem);
    }
};

ConfigInterfaceImpl configInterface;

} // namespace

AMLConfig* ConfigInterface() { return &configInterface; }

void SetConfigFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(mutex);
    configFolder = folder;
}
