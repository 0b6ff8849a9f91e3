// Debian's spelling dictionaries (the hunspell packages that tools/deps installs) in the sample
// alphabets: nearly every word of each must be writable in its alphabet, and come back from it
// byte for byte.
#include "alphabet/unicode_table.h"
#include "support/machine_fixture.h"
#include "textconv/text_convert.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <iconv.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string DictionaryDir = "/usr/share/hunspell/";

struct DictionaryCase {
    const char* Dictionary;
    const char* Alphabet;
};

const std::vector<DictionaryCase> Dictionaries = {
    {"el_GR", "GREEK"},    {"ru_RU", "CYRILLIC"}, {"uk_UA", "CYRILLIC"},
    {"be_BY", "CYRILLIC"}, {"bg_BG", "CYRILLIC"}, {"sr_RS", "SRMK"},
};

// The character set that the affix file's SET line names.
std::string DictionaryEncoding(const std::string& aff)
{
    std::istringstream in(aff);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("SET ", 0) == 0) {
            std::string set = line.substr(4);
            while (!set.empty() && (set.back() == '\r' || set.back() == ' '))
                set.pop_back();
            return set;
        }
    }
    return "ISO8859-1";
}

// text in UTF-8, by the C library's iconv; false when it does not convert.
bool ToUtf8(const std::string& text, const std::string& encoding, std::string* utf8)
{
    iconv_t cd = iconv_open("UTF-8", encoding.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    std::string in = text;
    utf8->assign(in.size() * 4 + 16, '\0');
    char* from = in.data();
    size_t fromLeft = in.size();
    char* to = utf8->data();
    size_t toLeft = utf8->size();
    size_t done = iconv(cd, &from, &fromLeft, &to, &toLeft);
    iconv_close(cd);
    if (done == static_cast<size_t>(-1))
        return false;
    utf8->resize(utf8->size() - toLeft);
    return true;
}

// The words of a dictionary: each line after the count, up to its flags ("/") or its
// morphology (a tab or a blank).
std::vector<std::string> Words(const std::string& dic)
{
    std::vector<std::string> words;
    size_t pos = dic.find('\n'); // past the count
    while (pos != std::string::npos && pos + 1 < dic.size()) {
        size_t begin = pos + 1;
        pos = dic.find('\n', begin);
        size_t lineEnd = pos == std::string::npos ? dic.size() : pos;
        size_t end = std::min(dic.find_first_of("/\t \r\n", begin), lineEnd);
        if (end > begin)
            words.push_back(dic.substr(begin, end - begin));
    }
    return words;
}

AlphabetRec SampleAlphabet(const std::string& name)
{
    AlphabetRec alphabet;
    std::string path = std::string(SAMPLE_ALPHABET_DIR) + "/" + name + ".UNI";
    UnicodeTableRec table{};
    std::string error;
    EXPECT_TRUE(ParseUnicodeTable(ReadFileBytes(path), path, &table, &error)) << error;
    EXPECT_TRUE(BuildAlphabet(&table, name, &alphabet, &error)) << error;
    return alphabet;
}

TEST(DictionaryCoverage, NearlyEveryWordIsWritableInItsAlphabet)
{
    for (const DictionaryCase& c : Dictionaries) {
        SCOPED_TRACE(c.Dictionary);
        std::string base = DictionaryDir + c.Dictionary;
        std::string aff = ReadFileBytes(base + ".aff"), dic = ReadFileBytes(base + ".dic");
        ASSERT_FALSE(dic.empty()) << base << ".dic is missing: tools/deps installs it";
        std::string utf8;
        ASSERT_TRUE(ToUtf8(dic, DictionaryEncoding(aff), &utf8));
        std::vector<std::string> words = Words(utf8);
        ASSERT_GT(words.size(), 10000u);
        AlphabetRec alphabet = SampleAlphabet(c.Alphabet);
        // All the words at once, one a line, there and back; word by word only when that fails.
        std::string all, text, back, error;
        for (const std::string& word : words)
            all += word + "\n";
        size_t written = 0;
        std::map<std::string, size_t> missing; // the first character that has no code
        if (Utf8ToScrivel(alphabet, all, &text, &error)) {
            ASSERT_TRUE(ScrivelToUtf8(alphabet, text, &back, &error)) << error;
            EXPECT_EQ(back, all);
            written = words.size();
        } else {
            for (const std::string& word : words) {
                if (!Utf8ToScrivel(alphabet, word, &text, &error)) {
                    size_t at = error.find("U+");
                    ++missing[at == std::string::npos ? error : error.substr(at, 6)];
                    continue;
                }
                ASSERT_TRUE(ScrivelToUtf8(alphabet, text, &back, &error)) << word << ": " << error;
                ASSERT_EQ(back, word);
                ++written;
            }
        }
        double share = 100.0 * static_cast<double>(written) / static_cast<double>(words.size());
        std::ostringstream figures;
        figures << c.Dictionary << " in " << c.Alphabet << ": " << written << " of " << words.size()
                << " words";
        for (const auto& [character, count] : missing)
            figures << "; " << count << " need " << character;
        std::printf("%s (%.3f %%)\n", figures.str().c_str(), share);
        EXPECT_GE(share, 99.9) << figures.str();
    }
}

} // namespace
