#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <charconv>
#include <string>

namespace test
{
/** The shortest text that reads back as the same number: 0.1f gives "0.1", not "0.100000001". */
template <typename Number>
std::string shortest (Number value)
{
    char buffer[48];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value);
    return std::string (buffer, result.ptr);
}

/** A test name made of a case's printed text: letters and digits kept, every other run of
    characters one underscore, a minus sign that starts a word "minus", a quoted text named by
    what is inside the quotes. A text with no letters or digits is spelt out ("empty",
    "space", "dot").
*/
inline std::string nameFromText (std::string text)
{
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr (1, text.size() - 2);

    const auto isWordChar = [] (char c) { return std::isalnum (static_cast<unsigned char> (c)) != 0; };

    std::string name;
    bool gap = false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const auto c = text[i];
        const auto startsWord = i == 0 || !isWordChar (text[i - 1]);
        const auto minus = c == '-' && startsWord && i + 1 < text.size()
            && (isWordChar (text[i + 1]) || text[i + 1] == '.' || text[i + 1] == '-');

        if (!isWordChar (c) && !minus)
        {
            gap = true;
            continue;
        }

        if (gap && !name.empty())
            name += '_';
        gap = minus;
        name += minus ? std::string ("minus") : std::string (1, c);
    }

    if (!name.empty())
        return name;

    if (text.empty())
        return "empty";

    for (const auto c : text)
    {
        if (!name.empty())
            name += '_';
        name += c == ' ' ? "space" : c == '.' ? "dot" : "char" + std::to_string (static_cast<unsigned char> (c));
    }
    return name;
}

/** Names each case of a parameterised suite after what its PrintTo prints. */
struct NameFromPrintedParam
{
    template <typename Param>
    std::string operator() (const ::testing::TestParamInfo<Param>& info) const
    {
        return nameFromText (::testing::PrintToString (info.param));
    }
};
} // namespace test
