// The INI reader and writer of the loader stand-in, on texts in memory and on files.
#include "ini_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

// "section/key=value" for every entry, in document order.
std::vector<std::string> Entries(const IniDocument& document)
{
    std::vector<std::string> entries;
    for (const IniSection& section : document.sections) {
        // A section without keys adds no string, so comparing Entries says nothing about empty
        // sections; a test that cares compares the serialised text or `sections` itself.
        for (const IniKey& key : section.keys)
            entries.push_back(section.name + "/" + key.name + "=" + key.value);
    }
    return entries;
}

using Lines = std::vector<std::string>;

TEST(IniStore, KeepsSectionsAndKeysInTheOrderFirstSeen)
{
    // The second [B] resumes the first one: m=3 lands behind a=2, and B stays ahead of A. On
    // writing, the sections are parted by one blank line, with none before the first or after the
    // last.
    const IniDocument document = ParseIni("[B]\nz=1\na=2\n[A]\nk=v\n[B]\nm=3\n");
    EXPECT_EQ(Entries(document), (Lines{"B/z=1", "B/a=2", "B/m=3", "A/k=v"}));
    EXPECT_EQ(SerialiseIni(document), "[B]\nz=1\na=2\nm=3\n\n[A]\nk=v\n");
}

TEST(IniStore, WritesNewSectionsAndKeysAtTheEndAndOldOnesInPlace)
{
    IniDocument document = ParseIni("[A]\nx=1\ny=2\n");
    SetIniValue(document, "B", "n", "3");
    // Section B exists by now, yet z goes to the end of its own section A, not to the end of the
    // document. Setting x afterwards changes its value only and leaves it first.
    SetIniValue(document, "A", "z", "4");
    SetIniValue(document, "A", "x", "5");
    EXPECT_EQ(Entries(document), (Lines{"A/x=5", "A/y=2", "A/z=4", "B/n=3"}));
}

TEST(IniStore, ReadsValuesOfAnyLength)
{
    const std::string longest(382, 'v'), over200(250, 'w'), huge(100000, 'x');
    // d=after follows the 100000 character value, so finding it shows that the reader met the end
    // of that line and cut nothing into a line of its own.
    const IniDocument document =
        ParseIni("[S]\na=" + longest + "\nb=" + over200 + "\nc=" + huge + "\nd=after\n");
    ASSERT_NE(FindIniValue(document, "S", "a"), nullptr);
    EXPECT_EQ(*FindIniValue(document, "S", "a"), longest);
    EXPECT_EQ(*FindIniValue(document, "S", "b"), over200);
    EXPECT_EQ(*FindIniValue(document, "S", "c"), huge);
    EXPECT_EQ(*FindIniValue(document, "S", "d"), "after");
}

TEST(IniStore, KeepsSemicolonsHashesAndEqualsInValues)
{
    // Only the first '=' splits a line, so c=x=y gives the name c and the value x=y. A ';' or '#'
    // in a value starts no remark, unlike one behind a header, and d= is an entry with an empty
    // value.
    const IniDocument document = ParseIni("[S]\na=1;2 ; not a comment\nb=# also text\nc=x=y\nd=\n");
    EXPECT_EQ(Entries(document), (Lines{"S/a=1;2 ; not a comment", "S/b=# also text", "S/c=x=y", "S/d="}));
}

TEST(IniStore, ReadsCrlfLines)
{
    // The last line has no line end at all and must still give its entry.
    const IniDocument document = ParseIni("[S]\r\nk=v\r\n\r\nj = w \r\n[T]\r\nl=last");
    EXPECT_EQ(Entries(document), (Lines{"S/k=v", "S/j=w", "T/l=last"}));
}

// Old Mac files end lines with '\r' alone. Read as part of a name, a '\r' would be saved as a space
// and the entry read back as another one, overwriting it.
TEST(IniStore, ALoneCarriageReturnEndsALine)
{
    // "\r\r" holds an empty line, while "\r\n" is a single line end. In "a\rb=2" the lone a has no
    // '=' and gives no entry, so b=2 stands beside "a b=1" instead of replacing it.
    const IniDocument document = ParseIni("[S]\rk=v\r\rj=w\r\n[T]\ra b=1\ra\rb=2\r");
    EXPECT_EQ(Entries(document), (Lines{"S/k=v", "S/j=w", "T/a b=1", "T/b=2"}));
    EXPECT_EQ(Entries(ParseIni(SerialiseIni(document))), Entries(document));
}

TEST(IniStore, RepeatedKeyTakesTheLastValueAtTheFirstPosition)
{
    // k goes from first to second to third but keeps its place before j. The third value comes
    // from the reopened [S]; T has no keys and so does not show.
    const IniDocument document = ParseIni("[S]\nk=first\nj=1\nk=second\n[T]\n[S]\nk=third\n");
    EXPECT_EQ(Entries(document), (Lines{"S/k=third", "S/j=1"}));
}

// How a file reads, and how the document reads back: the user's remarks and odd lines stay where
// they were, and no line that is not a whole header moves keys into another section.
struct ReadCase {
    const char* what;
    std::string text;
    Lines entries;
    // What SerialiseIni must give for `text`. The loop parses this again and expects it back
    // unchanged, so a new case needs a form that is already stable.
    std::string written;
};

TEST(IniStore, KeepsRemarksAndOtherLinesInPlaceAndReadsOnlyWholeHeaders)
{
    const ReadCase cases[] = {
        {"remarks, blank lines and lines that are no entry stay in place",
            "; remark\n# remark\n  ; indented\n\n \t \nno equals\n[S]\njunk\n;k=hidden\nk=v\n=no key\n",
            {"S/k=v"},
            "; remark\n# remark\n  ; indented\n\n \t \nno equals\n[S]\njunk\n;k=hidden\nk=v\n=no key\n"},
        {"an unclosed header opens no section: its keys overwrite none of the one before",
            "[Bloom]\nEnable=1\n[DOF\nEnable=0\nNear=2\n[Misc]\nTrails=1\n",
            {"Bloom/Enable=1", "Misc/Trails=1"},
            "[Bloom]\nEnable=1\n[DOF\nEnable=0\nNear=2\n[Misc]\nTrails=1\n"},
        {"a header followed by more than a remark is not whole",
            "[Bloom]\nPower=1\n[DOF] and more\nPower=2\n", {"Bloom/Power=1"},
            "[Bloom]\nPower=1\n[DOF] and more\nPower=2\n"},
        {"an empty header is not whole", "[A]\nk=1\n[ ]\nk=2\n", {"A/k=1"}, "[A]\nk=1\n[ ]\nk=2\n"},
        {"a remark after a header is a remark, kept with it",
            "[Bloom] ; see [notes]\nPower=1\n\n[DOF]# far\nNear=0\n\n[Misc]\t;x\n",
            {"Bloom/Power=1", "DOF/Near=0"},
            "[Bloom] ; see [notes]\nPower=1\n\n[DOF]# far\nNear=0\n\n[Misc]\t;x\n"},
        {"a name holds a ']' that no remark follows", "[a]b]\nk=1\n\n[]]\nj=2\n", {"a]b/k=1", "]/j=2"},
            "[a]b]\nk=1\n\n[]]\nj=2\n"},
        {"keys after an unclosed header and a repeated one stay in the repeated section",
            "[A]\nx=1\n[DOF\nE=1\n[A]\ny=2\n", {"A/x=1", "A/y=2"}, "[A]\nx=1\n[DOF\nE=1\n[A]\ny=2\n"},
        {"a repeated header's remark stays as a remark line", "[A] ; one\nx=1\n\n[B]\nk=1\n[A] ; two\ny=2\n",
            {"A/x=1", "A/y=2", "B/k=1"}, "[A] ; one\nx=1\n; two\ny=2\n\n[B]\nk=1\n"},
        {"lines after the last entry stay at the end", "[S]\nk=v\n; end\n\n", {"S/k=v"},
            "[S]\nk=v\n; end\n\n"},
        {"every line is written ended by a line feed", "; a\r\n[S]\r\nk=v\r; b", {"S/k=v"},
            "; a\n[S]\nk=v\n; b\n"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        const IniDocument document = ParseIni(c.text);
        EXPECT_EQ(Entries(document), c.entries);
        EXPECT_EQ(SerialiseIni(document), c.written);
        // Writing must settle after one pass; otherwise each load and save would add or drop blank
        // lines or remarks in the user's file.
        EXPECT_EQ(SerialiseIni(ParseIni(c.written)), c.written);
    }
}

TEST(IniStore, NewEntriesGoBeforeTheLinesThatLedTheNextSection)
{
    // The blank line and "; about B" belong to [B], so y=2 goes in straight after x, ahead of
    // them. "; end" belongs to the end of the document, so [C] goes in before it, with a blank
    // line of its own.
    IniDocument document = ParseIni("; top\n[A]\nx=1\n\n; about B\n[B]\nk=1\n; end\n");
    SetIniValue(document, "A", "y", "2");
    SetIniValue(document, "C", "n", "3");
    SetIniValue(document, "A", "x", "4");
    EXPECT_EQ(SerialiseIni(document), "; top\n[A]\nx=4\ny=2\n\n; about B\n[B]\nk=1\n\n[C]\nn=3\n; end\n");
}

TEST(IniStore, TrimsSpaceAroundNamesAndValues)
{
    // Spaces and tabs go at both ends of the line, inside the brackets and around the '='. Those
    // within a name or value stay, such as the two between "with" and "spaces".
    const IniDocument document =
        ParseIni("  [  My Section  ]  \n \t key name \t =  \t value with  spaces \t \n");
    EXPECT_EQ(Entries(document), (Lines{"My Section/key name=value with  spaces"}));
}

TEST(IniStore, KeysBeforeAnySectionBelongToTheEmptySectionWrittenFirst)
{
    IniDocument document = ParseIni("top=1\n[S]\nk=v\n");
    EXPECT_EQ(Entries(document), (Lines{"/top=1", "S/k=v"}));

    IniDocument later;
    SetIniValue(later, "S", "k", "v");
    // The empty section is added second but must be written first: it has no header, so behind [S]
    // its top=1 would be read back as a key of S.
    SetIniValue(later, "", "top", "1");
    EXPECT_EQ(SerialiseIni(later), "top=1\n\n[S]\nk=v\n");
    EXPECT_EQ(Entries(ParseIni(SerialiseIni(later))), (Lines{"/top=1", "S/k=v"}));
}

TEST(IniStore, SkipsAByteOrderMark)
{
    // Left in the text, the mark would stand before the '[', the line would be no header, and k
    // would fall into the empty section.
    EXPECT_EQ(Entries(ParseIni("\xEF\xBB\xBF[S]\nk=v\n")), (Lines{"S/k=v"}));
}

TEST(IniStore, AFirstKeyThatStartsWithAByteOrderMarkKeepsIt)
{
    IniDocument document;
    // If this key were simply put at the very start of the text, the reader would skip the mark as
    // the file's own and take the rest, "; k=v", for a remark, losing the entry.
    SetIniValue(document, "", "\xEF\xBB\xBF; k", "v");
    EXPECT_EQ(Entries(ParseIni(SerialiseIni(document))), (Lines{"/\xEF\xBB\xBF; k=v"}));
}

TEST(IniStore, SerialisedTextReadsBackTheSame)
{
    IniDocument document;
    SetIniValue(document, "Bloom", "Power", "0.500000");
    SetIniValue(document, "Bloom", "Enabled", "1");
    // A value of 312 characters with every sign that means something elsewhere in a line: remark
    // signs, '=' and brackets.
    SetIniValue(document, "Misc", "Text", "a;b#c=d [e] " + std::string(300, 'z'));
    SetIniValue(document, "Section ] with bracket", "key", "value");
    SetIniValue(document, "Empty", "e", "");
    const std::string text = SerialiseIni(document);
    EXPECT_EQ(Entries(ParseIni(text)), Entries(document));
    EXPECT_EQ(SerialiseIni(ParseIni(text)), text);
}

TEST(IniStore, ALineBreakInAValueIsWrittenAsASpace)
{
    IniDocument document;
    // Each line break character becomes one space, so "\r\n" leaves two. Written as it is, the
    // value would spill over and its last line would open a section.
    SetIniValue(document, "S", "k", "one\ntwo\r\n[Injected]");
    EXPECT_EQ(SerialiseIni(document), "[S]\nk=one two  [Injected]\n");
}

struct EntryCase {
    const char* section;
    const char* key;
    const char* value;
    bool readsBack;
};

TEST(IniStore, NamesTheEntriesThatWouldNotReadBack)
{
    // The refused ones read back as something else: padding is trimmed, "a=b" splits at its first
    // '=', ";k" and "#k" become remarks, and "B] ; x" closes as section B with a remark behind it.
    // A ']' with no remark sign after it, as in "a]b", stays part of the name.
    const EntryCase cases[] = {
        {"S", "k", "any; text # here = 1", true},
        {"", "k", "", true},
        {"Section ] with bracket", "k", "v", true},
        {"a]b", "k", "v", true},
        {"]", "k", "v", true},
        {"[x]", "k", "v", true},
        {"S", "k", "two\nlines", false},
        {"S", "k", " padded", false},
        {"S ", "k", "v", false},
        {"S", "", "v", false},
        {"S", "a=b", "v", false},
        {"S", ";k", "v", false},
        {"S", "#k", "v", false},
        {"S", "[k", "v", false},
        {"B] ; x", "k", "v", false},
        {"B]#x", "k", "v", false},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key + "=" + c.value);
        // IniEntryProblem gives null for an entry that reads back, and a non-null answer for one
        // that does not.
        EXPECT_EQ(IniEntryProblem(c.section, c.key, c.value) == nullptr, c.readsBack);
        // What the check accepts does read back.
        if (!c.readsBack) continue;
        IniDocument document;
        SetIniValue(document, c.section, c.key, c.value);
        EXPECT_EQ(Entries(ParseIni(SerialiseIni(document))), Entries(document));
    }
}

TEST(IniStoreFile, AMissingFileIsAnEmptyDocument)
{
    test::Folder folder;
    // The document starts filled, so that finding it empty shows that loading clears what was
    // there and does not merely report success.
    IniDocument document = ParseIni("[S]\nk=v\n");
    std::string error;
    EXPECT_TRUE(LoadIniFile(folder / "absent.ini", document, error));
    EXPECT_TRUE(document.sections.empty());
}

TEST(IniStoreFile, AnUnreadableFileIsAnError)
{
    test::Folder folder;
    // A folder exists but cannot be read as a file, which tells this case from a missing one.
    // Permission bits would not do, since they do not stop a test run as root.
    mkdir((folder / "folder.ini").c_str(), 0755);
    IniDocument document;
    std::string error;
    EXPECT_FALSE(LoadIniFile(folder / "folder.ini", document, error));
    EXPECT_NE(error.find("folder.ini"), std::string::npos) << error;
}

TEST(IniStoreFile, SaveWritesTheTextAndKeepsTheFileMode)
{
    test::Folder folder;
    const std::string path = folder / "mod.ini";
    test::WriteFile(path, "[Old]\nk=v\n");
    // Set after the file is written, because the mode a new file gets depends on the umask.
    chmod(path.c_str(), 0640);
    IniDocument document;
    SetIniValue(document, "S", "k", "v");
    std::string error;
    ASSERT_TRUE(SaveIniFile(path, document, error)) << error;
    EXPECT_EQ(test::ReadFile(path), "[S]\nk=v\n");
    // The word struct is needed: the function stat hides the type of the same name.
    struct stat info { };
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // st_mode also holds the file type; the mask leaves the permission and special bits alone.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

} // namespace
