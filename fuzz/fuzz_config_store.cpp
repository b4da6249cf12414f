// Fuzzes the config store: every kind of binding over arbitrary stored texts and defaults, then a
// program of setters, reads, colour parsing and saves, checking after each step what must always
// hold: every text terminated inside its buffer (the value's last two bytes zero), the store's
// text equal to the entry's after every write, the number forms those of the text, nothing
// written when a setter finds its value unchanged, and every default reading back as itself.
//
// Input: fields separated by NUL bytes (a text of the store never holds one).
//   field 0, the program: its first byte is the kind of the first binding, each further byte a step;
//   fields 1 to 4: section, key, text stored under them, and default of the first binding;
//   the fields after them: the operands of the steps, in order (an exhausted input gives empty ones).
// Kinds: s text, i int, f float, b bool, c colour; any other byte, its value modulo 5.
// Steps and their operands:
//   S SetString (text), I SetInt (int), F SetFloat (float), B SetBool (int), C SetColor (colour),
//   c SetColor as fractions (colour), P ParseColor, G ConfigEntry::GetString (buffer size),
//   x another binding (kind, section, key, default), w a text stored under the last binding's key,
//   g n r o k Config::GetString GetInt GetFloat GetBool GetColor (key, default) in the last
//   binding's section, v Save, u clear bInitialized, U Init.
// Numbers are read from their texts: integers with strtoull (with base prefixes, wrapped to 32
// bits), floats with strtof (nan, inf and hex floats too), a colour as its packed 32-bit word.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fake_aml.h"
#include "fuzz_check.h"
#include "settings/config.h"

namespace {

constexpr size_t kNameChars = sizeof(ConfigEntry::szSection) - 1;
constexpr size_t kValueChars = sizeof(ConfigEntry::szValue) - 2;
constexpr size_t kDefaultChars = sizeof(ConfigEntry::szDefault) - 1;
constexpr size_t kGetFloatChars = 23;
constexpr unsigned int kCopySizes = 512; // GetString sizes: 0 to beyond the longest value

enum class Kind { Text, Int, Float, Bool, Colour };

Kind KindOf(const std::string& field)
{
    static const char kLetters[] = "sifbc";
    const char letter = field.empty() ? 's' : field[0];
    const char* found = strchr(kLetters, letter); // fields hold no NUL
    return static_cast<Kind>(found != nullptr ? found - kLetters : static_cast<unsigned char>(letter) % 5);
}

class Fields {
public:
    Fields(const uint8_t* data, size_t size)
        : text_(reinterpret_cast<const char*>(data), size)
    {
    }
    std::string Next()
    {
        if (next_ > text_.size()) return {};
        size_t end = text_.find('\0', next_);
        if (end == std::string::npos) end = text_.size();
        std::string field = text_.substr(next_, end - next_);
        next_ = end + 1;
        return field;
    }

private:
    std::string text_;
    size_t next_ = 0;
};

int32_t IntOf(const std::string& text)
{
    return static_cast<int32_t>(static_cast<uint32_t>(strtoull(text.c_str(), nullptr, 0)));
}
float FloatOf(const std::string& text) { return strtof(text.c_str(), nullptr); }
bool BoolOf(const std::string& text) { return IntOf(text) != 0; }

uint32_t Packed(rgba_t c)
{
    return uint32_t{c.r} | uint32_t{c.g} << 8 | uint32_t{c.b} << 16 | uint32_t{c.a} << 24;
}
rgba_t ColourOf(const std::string& text)
{
    const auto p = static_cast<uint32_t>(IntOf(text));
    return {static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p >> 16),
        static_cast<uint8_t>(p >> 24)};
}

std::string Cut(const std::string& text, size_t chars) { return text.substr(0, chars); }
bool Terminated(const char* text, size_t size) { return memchr(text, '\0', size) != nullptr; }

uint32_t Bits(float x)
{
    uint32_t bits;
    memcpy(&bits, &x, sizeof bits);
    return bits;
}
// Bit for bit, so that -0 is not 0; any NaN is the same as any other.
bool SameFloat(float a, float b) { return std::isnan(a) ? std::isnan(b) : Bits(a) == Bits(b); }
float FloatOfText(const char* text) { return static_cast<float>(atof(text)); }

// x truncated toward zero, wherever a 32-bit integer holds it.
bool Truncates(float x, int32_t n)
{
    return !(x >= -2147483648.0f && x < 2147483648.0f) || n == static_cast<int32_t>(x);
}

// A "%f" text reads back as its float, to six decimals.
bool ReadsBackAs(const char* text, float x)
{
    const double back = atof(text);
    const double wanted = x;
    if (std::isnan(wanted)) return std::isnan(back);
    if (std::isinf(wanted)) return back == wanted;
    return std::fabs(back - wanted) <= 5e-7 + std::fabs(wanted) * 1e-15;
}

// The colour a text denotes as ParseColor reads it, or `fallback` when it denotes none.
rgba_t ColourOfText(const std::string& text, int32_t fallback)
{
    ConfigEntry probe{};
    memcpy(probe.szValue, text.data(), std::min(text.size(), kValueChars));
    probe.nValue = fallback;
    return probe.ParseColor();
}

const std::string* Stored(const std::string& section, const std::string& key)
{
    const fake_aml::Store& store = fake_aml::Values();
    const auto it = store.find({section, key});
    return it == store.end() ? nullptr : &it->second;
}
std::string StoredText(const std::string& section, const std::string& key)
{
    const std::string* text = Stored(section, key);
    return text != nullptr ? *text : std::string();
}
bool StoreHoldsValue(const ConfigEntry& e)
{
    const std::string* text = Stored(e.szSection, e.szKey);
    return text != nullptr && *text == e.szValue;
}

int CallsSince(size_t first, const char* op)
{
    const std::vector<fake_aml::Call>& calls = fake_aml::Calls();
    return static_cast<int>(std::count_if(calls.begin() + static_cast<std::ptrdiff_t>(first), calls.end(),
        [op](const fake_aml::Call& c) { return c.op == op; }));
}

void CheckBuffers(const ConfigEntry& e)
{
    FUZZ_CHECK(Terminated(e.szSection, sizeof e.szSection));
    FUZZ_CHECK(Terminated(e.szKey, sizeof e.szKey));
    FUZZ_CHECK(e.szValue[sizeof e.szValue - 2] == '\0' && e.szValue[sizeof e.szValue - 1] == '\0');
    FUZZ_CHECK(Terminated(e.szDefault, sizeof e.szDefault));
}

void CheckNumbersOfText(const ConfigEntry& e)
{
    FUZZ_CHECK(e.nValue == atoi(e.szValue));
    FUZZ_CHECK(SameFloat(e.fValue, FloatOfText(e.szValue)));
}

// What the store, the counters and the flags were before a step.
struct Before {
    Before(const Config& config, const std::string& section, const std::string& key)
        : text(StoredText(section, key))
        , calls(fake_aml::Calls().size())
        , saves(fake_aml::SaveCount())
        , changed(config.bChanged)
        , initialized(config.bInitialized)
    {
    }
    std::string text; // empty: the key is missing
    size_t calls;
    int saves;
    bool changed;
    bool initialized;
};

class Session {
public:
    Session(const uint8_t* data, size_t size)
        : fields_(data, size)
        , program_(fields_.Next())
    {
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session()
    {
        for (ConfigEntry* entry : entries_) delete entry;
        Config::pLastEntry = nullptr;
    }

    void Run()
    {
        const Kind kind = KindOf(program_);
        const std::string section = fields_.Next();
        const std::string key = fields_.Next();
        fake_aml::Values()[{section, key}] = fields_.Next();
        const std::string defaultText = fields_.Next();
        Bind(kind, section, key, defaultText);
        for (size_t i = 1; i < program_.size(); ++i) {
            Step(program_[i]);
            for (const ConfigEntry* entry : entries_) CheckBuffers(*entry);
        }
    }

private:
    ConfigEntry* BindAs(Kind kind, const std::string& section, const std::string& key, const std::string& def)
    {
        const char* k = key.c_str();
        const char* s = section.c_str();
        switch (kind) {
        case Kind::Text:
            return config_.Bind(k, def.c_str(), s);
        case Kind::Int:
            return config_.Bind(k, IntOf(def), s);
        case Kind::Float:
            return config_.Bind(k, FloatOf(def), s);
        case Kind::Bool:
            return config_.Bind(k, BoolOf(def), s);
        case Kind::Colour:
            return config_.Bind(k, ColourOf(def), s);
        }
        return nullptr;
    }

    void Bind(Kind kind, const std::string& section, const std::string& key, const std::string& def)
    {
        const Before before(config_, section, key);
        ConfigEntry* const lastBefore = Config::pLastEntry;
        ConfigEntry* const e = BindAs(kind, section, key, def);
        if (!before.initialized) {
            FUZZ_CHECK(e == nullptr && Config::pLastEntry == lastBefore);
            FUZZ_CHECK(fake_aml::Calls().size() == before.calls);
            return;
        }
        FUZZ_CHECK(e != nullptr);
        entries_.push_back(e);
        entry_ = e;
        section_ = section;
        key_ = key;

        FUZZ_CHECK(Config::pLastEntry == e && e->pOwner == &config_ && e->bLoaded);
        CheckBuffers(*e);
        FUZZ_CHECK(e->szSection == Cut(section, kNameChars));
        FUZZ_CHECK(e->szKey == Cut(key, kNameChars));
        FUZZ_CHECK(StoreHoldsValue(*e));
        // Whatever the binding wrote, or found unsaved, it has saved.
        FUZZ_CHECK(!config_.bChanged);
        if (!before.text.empty()) {
            FUZZ_CHECK(e->szValue == Cut(before.text, kValueChars));
            CheckNumbersOfText(*e);
            FUZZ_CHECK(fake_aml::SaveCount() == before.saves + (before.changed ? 1 : 0));
            CheckChangedFromDefault(kind, *e, before.text, def);
        } else {
            FUZZ_CHECK(!e->bChangedFromDefault);
            FUZZ_CHECK(fake_aml::SaveCount() == before.saves + 1);
            CheckDefaultTaken(kind, *e, def);
        }
        CheckDefaultText(kind, *e, def);
    }

    static void CheckChangedFromDefault(
        Kind kind, const ConfigEntry& e, const std::string& stored, const std::string& def)
    {
        switch (kind) {
        case Kind::Text:
            FUZZ_CHECK(e.bChangedFromDefault == (stored != def));
            break;
        case Kind::Int:
            FUZZ_CHECK(e.bChangedFromDefault == (e.nValue != IntOf(def)));
            break;
        case Kind::Float:
            FUZZ_CHECK(e.bChangedFromDefault == !(e.fValue == FloatOf(def)));
            break;
        case Kind::Bool:
            FUZZ_CHECK(e.bChangedFromDefault == ((e.nValue != 0) != BoolOf(def)));
            break;
        case Kind::Colour:
            break; // how a colour is compared is the implementation's choice
        }
    }

    static void CheckDefaultTaken(Kind kind, ConfigEntry& e, const std::string& def)
    {
        switch (kind) {
        case Kind::Text:
            FUZZ_CHECK(e.szValue == Cut(def, kValueChars));
            CheckNumbersOfText(e);
            break;
        case Kind::Int: {
            const int32_t d = IntOf(def);
            FUZZ_CHECK(e.nValue == d && SameFloat(e.fValue, static_cast<float>(d)) && atoi(e.szValue) == d);
            break;
        }
        case Kind::Float: {
            const float d = FloatOf(def);
            FUZZ_CHECK(SameFloat(e.fValue, d) && Truncates(d, e.nValue) && ReadsBackAs(e.szValue, d));
            break;
        }
        case Kind::Bool: {
            const bool d = BoolOf(def);
            FUZZ_CHECK(e.nValue == (d ? 1 : 0) && e.fValue == (d ? 1.0f : 0.0f));
            FUZZ_CHECK(strcmp(e.szValue, d ? "1" : "0") == 0);
            break;
        }
        case Kind::Colour:
            CheckNumbersOfText(e);
            FUZZ_CHECK(Packed(e.ParseColor()) == Packed(ColourOf(def)));
            break;
        }
    }

    static void CheckDefaultText(Kind kind, const ConfigEntry& e, const std::string& def)
    {
        switch (kind) {
        case Kind::Text:
            FUZZ_CHECK(e.szDefault == Cut(def, kDefaultChars));
            break;
        case Kind::Int:
            FUZZ_CHECK(atoi(e.szDefault) == IntOf(def));
            break;
        case Kind::Float:
            FUZZ_CHECK(ReadsBackAs(e.szDefault, FloatOf(def)));
            break;
        case Kind::Bool:
            FUZZ_CHECK(strcmp(e.szDefault, BoolOf(def) ? "1" : "0") == 0);
            break;
        case Kind::Colour:
            FUZZ_CHECK(Packed(ColourOfText(e.szDefault, 0)) == Packed(ColourOf(def)));
            break;
        }
    }

    // The rules every setter keeps: a write sets bLoaded and bChanged and puts szValue into the
    // store; an unchanged value writes nothing at all; no setter saves or touches
    // bChangedFromDefault.
    template <typename Set> void Setter(bool unchanged, Set set)
    {
        ConfigEntry& e = *entry_;
        const Before before(config_, section_, key_);
        const bool fromDefault = e.bChangedFromDefault;
        const std::string value = e.szValue;
        set(e);
        CheckBuffers(e);
        FUZZ_CHECK(fake_aml::SaveCount() == before.saves && e.bChangedFromDefault == fromDefault);
        if (unchanged) {
            FUZZ_CHECK(fake_aml::Calls().size() == before.calls);
            FUZZ_CHECK(config_.bChanged == before.changed && e.szValue == value);
        } else {
            FUZZ_CHECK(CallsSince(before.calls, "WriteValue") == 1);
            FUZZ_CHECK(config_.bChanged && e.bLoaded && StoreHoldsValue(e));
        }
    }

    void SetString(const std::string& text)
    {
        const bool unchanged = entry_->bLoaded && text == entry_->szValue;
        Setter(unchanged, [&](ConfigEntry& e) { e.SetString(text.c_str()); });
        FUZZ_CHECK(entry_->szValue == Cut(text, kValueChars));
        if (!unchanged) CheckNumbersOfText(*entry_);
    }

    void SetInt(int32_t v)
    {
        const bool unchanged = entry_->bLoaded && entry_->nValue == v;
        Setter(unchanged, [v](ConfigEntry& e) { e.SetInt(v); });
        FUZZ_CHECK(entry_->nValue == v);
        if (!unchanged)
            FUZZ_CHECK(SameFloat(entry_->fValue, static_cast<float>(v)) && atoi(entry_->szValue) == v);
    }

    void SetFloat(float x)
    {
        const bool unchanged = entry_->bLoaded && entry_->fValue == x;
        Setter(unchanged, [x](ConfigEntry& e) { e.SetFloat(x); });
        if (!unchanged) {
            FUZZ_CHECK(SameFloat(entry_->fValue, x) && Truncates(x, entry_->nValue));
            FUZZ_CHECK(ReadsBackAs(entry_->szValue, x));
        }
    }

    void SetBool(bool b)
    {
        const bool unchanged = entry_->bLoaded && entry_->nValue == (b ? 1 : 0);
        Setter(unchanged, [b](ConfigEntry& e) { e.SetBool(b); });
        FUZZ_CHECK(entry_->nValue == (b ? 1 : 0));
        if (!unchanged)
            FUZZ_CHECK(entry_->fValue == (b ? 1.0f : 0.0f) && strcmp(entry_->szValue, b ? "1" : "0") == 0);
    }

    // The integer form reads back exactly; the fraction form loses at most one step per channel.
    void SetColor(rgba_t colour, bool asFraction)
    {
        Setter(false, [&](ConfigEntry& e) { e.SetColor(colour, asFraction); });
        const rgba_t back = entry_->ParseColor();
        if (!asFraction) {
            FUZZ_CHECK(Packed(back) == Packed(colour));
            return;
        }
        const uint8_t written[4] = {colour.r, colour.g, colour.b, colour.a};
        const uint8_t read[4] = {back.r, back.g, back.b, back.a};
        for (int i = 0; i < 4; ++i) FUZZ_CHECK(read[i] == written[i] || read[i] + 1 == written[i]);
    }

    void ParseColor()
    {
        const size_t calls = fake_aml::Calls().size();
        const std::string value = entry_->szValue;
        const rgba_t colour = entry_->ParseColor();
        FUZZ_CHECK(Packed(colour) == static_cast<uint32_t>(entry_->nValue));
        FUZZ_CHECK(Packed(entry_->ParseColor()) == Packed(colour));
        FUZZ_CHECK(fake_aml::Calls().size() == calls && entry_->szValue == value);
    }

    void CopyOut(unsigned int size)
    {
        // Exactly `size` bytes, so that any byte written past them is caught.
        const std::unique_ptr<char[]> buffer(new char[size]);
        memset(buffer.get(), 'x', size);
        entry_->GetString(buffer.get(), size);
        if (size == 0) return;
        FUZZ_CHECK(Terminated(buffer.get(), size));
        FUZZ_CHECK(buffer.get() == Cut(entry_->szValue, size - 1));
    }

    // Config::Get* of a key in the last binding's section: a present text is returned as read and
    // nothing is written; a missing one gets the default written and saved.
    void Get(char op, const std::string& key, const std::string& def)
    {
        const std::string& section = section_;
        const Before before(config_, section, key);
        const bool present = !before.text.empty();
        const char* k = key.c_str();
        const char* s = section.c_str();
        ConfigEntry* const lastBefore = Config::pLastEntry;
        bool empty = false; // what an uninitialised store gives
        switch (op) {
        case 'g': {
            const char* text = config_.GetString(k, def.c_str(), s);
            empty = text == nullptr;
            if (before.initialized)
                FUZZ_CHECK(text == (present ? Stored(section, key)->c_str() : def.c_str()));
            if (before.initialized && !present) FUZZ_CHECK(StoredText(section, key) == def);
            break;
        }
        case 'n': {
            const int32_t d = IntOf(def);
            const int value = config_.GetInt(k, d, s);
            empty = value == 0;
            if (before.initialized) FUZZ_CHECK(value == (present ? atoi(before.text.c_str()) : d));
            if (before.initialized && !present) FUZZ_CHECK(atoi(StoredText(section, key).c_str()) == d);
            break;
        }
        case 'r': {
            const float d = FloatOf(def);
            const float value = config_.GetFloat(k, d, s);
            empty = SameFloat(value, 0.0f);
            if (before.initialized)
                FUZZ_CHECK(SameFloat(value, present ? FloatOfText(before.text.c_str()) : d));
            if (before.initialized && !present) {
                const std::string written = StoredText(section, key);
                FUZZ_CHECK(written.size() <= kGetFloatChars);
                if (!(std::fabs(d) >= 1e9f)) FUZZ_CHECK(ReadsBackAs(written.c_str(), d));
            }
            break;
        }
        case 'o': {
            const bool d = BoolOf(def);
            const bool value = config_.GetBool(k, d, s);
            empty = !value;
            if (before.initialized) FUZZ_CHECK(value == (present ? atoi(before.text.c_str()) != 0 : d));
            if (before.initialized && !present) FUZZ_CHECK(StoredText(section, key) == (d ? "1" : "0"));
            break;
        }
        default: {
            const rgba_t d = ColourOf(def);
            const rgba_t value = config_.GetColor(k, d, s);
            empty = Packed(value) == 0;
            FUZZ_CHECK(Config::pLastEntry == lastBefore);
            if (!before.initialized) break;
            // Bound for the call, so a present text is written back and saved only if unsaved.
            const std::string text = StoredText(Cut(section, kNameChars), Cut(key, kNameChars));
            FUZZ_CHECK(!config_.bChanged);
            if (present) {
                FUZZ_CHECK(text == Cut(before.text, kValueChars));
                FUZZ_CHECK(Packed(value) == Packed(ColourOfText(text, atoi(text.c_str()))));
                FUZZ_CHECK(fake_aml::SaveCount() == before.saves + (before.changed ? 1 : 0));
            } else {
                FUZZ_CHECK(Packed(value) == Packed(d) && Packed(ColourOfText(text, 0)) == Packed(d));
                FUZZ_CHECK(fake_aml::SaveCount() == before.saves + 1);
            }
            return;
        }
        }
        if (!before.initialized) {
            FUZZ_CHECK(empty && fake_aml::Calls().size() == before.calls);
        } else if (present) {
            FUZZ_CHECK(CallsSince(before.calls, "WriteValue") == 0 && fake_aml::SaveCount() == before.saves);
        } else {
            FUZZ_CHECK(
                CallsSince(before.calls, "WriteValue") == 1 && fake_aml::SaveCount() == before.saves + 1);
            FUZZ_CHECK(!config_.bChanged);
        }
    }

    void Save()
    {
        const Before before(config_, section_, key_);
        config_.Save();
        const bool saved = before.initialized && before.changed;
        FUZZ_CHECK(fake_aml::SaveCount() == before.saves + (saved ? 1 : 0));
        FUZZ_CHECK(config_.bChanged == (before.changed && !saved));
    }

    void Init()
    {
        const Before before(config_, section_, key_);
        config_.Init();
        FUZZ_CHECK(config_.bInitialized);
        FUZZ_CHECK(CallsSince(before.calls, "LoadStore") == (before.initialized ? 0 : 1));
    }

    void Step(char op)
    {
        switch (op) {
        case 'x': {
            const Kind kind = KindOf(fields_.Next());
            const std::string section = fields_.Next();
            const std::string key = fields_.Next();
            Bind(kind, section, key, fields_.Next());
            return;
        }
        case 'w':
            fake_aml::Values()[{section_, key_}] = fields_.Next();
            return;
        case 'g':
        case 'n':
        case 'r':
        case 'o':
        case 'k': {
            const std::string key = fields_.Next();
            Get(op, key, fields_.Next());
            return;
        }
        case 'v':
            Save();
            return;
        case 'u':
            config_.bInitialized = false;
            return;
        case 'U':
            Init();
            return;
        default:
            break;
        }
        if (entry_ == nullptr) return;
        switch (op) {
        case 'S':
            SetString(fields_.Next());
            break;
        case 'I':
            SetInt(IntOf(fields_.Next()));
            break;
        case 'F':
            SetFloat(FloatOf(fields_.Next()));
            break;
        case 'B':
            SetBool(BoolOf(fields_.Next()));
            break;
        case 'C':
        case 'c':
            SetColor(ColourOf(fields_.Next()), op == 'c');
            break;
        case 'P':
            ParseColor();
            break;
        case 'G':
            CopyOut(static_cast<unsigned int>(IntOf(fields_.Next())) % kCopySizes);
            break;
        default:
            break;
        }
    }

    Fields fields_;
    const std::string program_;
    Config config_{"fuzz.config"};
    std::vector<ConfigEntry*> entries_;
    ConfigEntry* entry_ = nullptr; // the last binding
    std::string section_, key_;    // as given to it
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fake_aml::Reset();
    Session session(data, size);
    session.Run();
    return 0;
}
