#pragma once

// A shared cancellation token: goes from not cancelled to cancelled once,
// carrying a state value. The free routines accept an empty token.

#include <atomic>
#include <cstdint>
#include <memory>

namespace trv {

class ICancellationToken
{
public:
    virtual ~ICancellationToken();
    virtual void Cancel() = 0;
    // A later cancellation overwrites the value.
    virtual void Cancel(intptr_t StateValue) = 0;
    virtual bool IsCancelled() = 0;
    virtual intptr_t StateValue() = 0;
};

class TCancellationToken : public ICancellationToken
{
public:
    void Cancel() override;
    void Cancel(intptr_t StateValue) override;
    bool IsCancelled() override;
    intptr_t StateValue() override;

private:
    std::atomic<bool> FCancelled{false};
    std::atomic<intptr_t> FStateValue{0};
};

class TCancellationTokenFactory
{
public:
    TCancellationTokenFactory() = delete;
    // A new token on every call.
    static std::shared_ptr<ICancellationToken> GetObject();
};

// Stores a new token in Token and returns it.
std::shared_ptr<ICancellationToken> InitCancellationToken(std::shared_ptr<ICancellationToken>& Token);
void SetCancelled(const std::shared_ptr<ICancellationToken>& Token);
void SetCancelled(const std::shared_ptr<ICancellationToken>& Token, intptr_t StateValue);
bool IsCancelled(const std::shared_ptr<ICancellationToken>& Token);
// True when the token exists, is cancelled and holds StateValue.
bool IsStateValue(const std::shared_ptr<ICancellationToken>& Token, intptr_t StateValue);

} // namespace trv
