// Looking at Log.txt (time stamps off): texts in order, and a line's indent.
#pragma once
#include <gtest/gtest.h>
#include <string>
#include <vector>

// The texts appear in this order, each after the end of the one before.
inline ::testing::AssertionResult InOrder(const std::string &text, const std::vector<std::string> &parts)
{
    size_t at = 0;
    for (const std::string &p : parts) {
        size_t found = text.find(p, at);
        if (found == std::string::npos)
            return ::testing::AssertionFailure() << "missing after offset " << at << ": " << p;
        at = found + p.size();
    }
    return ::testing::AssertionSuccess();
}

// The TABs that begin the line holding the first `needle` (-1: not found).
inline int IndentOf(const std::string &text, const std::string &needle)
{
    size_t at = text.find(needle);
    if (at == std::string::npos) return -1;
    size_t start = text.rfind('\n', at);
    start = start == std::string::npos ? 0 : start + 1;
    int tabs = 0;
    while (text[start + tabs] == '\t') tabs++;
    return tabs;
}

inline bool Has(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }
