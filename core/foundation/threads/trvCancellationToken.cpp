/*
 * Implements the shared token as two atomics, a mark and a state value, with free routines that
 * treat an empty pointer as a token that is not cancelled. Nothing resets the mark, so new work
 * needs a new token.
 */
#include "trvCancellationToken.h"

namespace trv {

ICancellationToken::~ICancellationToken() = default;

void TCancellationToken::Cancel()
{
    // This also overwrites an earlier value: Cancel(5) followed by Cancel() leaves 0.
    Cancel(0);
}

void TCancellationToken::Cancel(intptr_t StateValue)
{
    // The value first, so whoever sees the mark sees the value too.
    FStateValue = StateValue;
    FCancelled = true;
}

bool TCancellationToken::IsCancelled()
{
    return FCancelled;
}

intptr_t TCancellationToken::StateValue()
{
    return FStateValue;
}

std::shared_ptr<ICancellationToken> TCancellationTokenFactory::GetObject()
{
    return std::make_shared<TCancellationToken>();
}

std::shared_ptr<ICancellationToken> InitCancellationToken(std::shared_ptr<ICancellationToken>& Token)
{
    Token = TCancellationTokenFactory::GetObject();
    return Token;
}

void SetCancelled(const std::shared_ptr<ICancellationToken>& Token)
{
    if (Token)
        Token->Cancel();
}

void SetCancelled(const std::shared_ptr<ICancellationToken>& Token, intptr_t StateValue)
{
    if (Token)
        Token->Cancel(StateValue);
}

bool IsCancelled(const std::shared_ptr<ICancellationToken>& Token)
{
    return Token && Token->IsCancelled();
}

bool IsStateValue(const std::shared_ptr<ICancellationToken>& Token, intptr_t StateValue)
{
    // The mark is tested first because a fresh token already holds 0 and would otherwise match
    // StateValue 0 uncancelled.
    return Token && Token->IsCancelled() && Token->StateValue() == StateValue;
}

} // namespace trv
