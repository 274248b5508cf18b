#pragma once

// Texts a user may type or paste into anything the program saves: each
// writer must give them back as they were, with the characters XML cannot
// hold, and the text that stands in for them, among them.

#include <QString>

#include <vector>

namespace trvtest {

struct TUserText
{
    const char* What;
    QString Text;
};

const std::vector<TUserText>& UserTexts();

} // namespace trvtest
