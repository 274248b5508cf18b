#pragma once

// Lists of subscribers to one event. Subscribers run in the order they
// subscribed; each subscription returns a token that removes it. Whether a
// subscriber's exception stops the others and reaches the sender, or is
// swallowed so the rest still run, is chosen per list.
//
// A swallowed exception is logged (category "trv.events") with the list's
// name and the exception's message, so that the failure keeps its cause.
//
// Subscribing or unsubscribing from inside a call is safe: a call works on the
// subscribers present when it started, skipping any removed meanwhile;
// subscribers added meanwhile run from the next call on.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace trv {

// Identifies one subscription; 0 is never handed out.
using TEventToken = std::uint64_t;

enum TEventErrorPolicy
{
    epSwallow, // a subscriber's exception is dropped; the others still run
    epPassOn,  // a subscriber's exception stops the call and reaches the sender
};

// A process-wide source of unique tokens, so a token from one list never
// removes a subscription from another.
TEventToken NewEventToken();

// Logs a subscriber's exception that the list ListName swallowed; Cause is
// null for an exception that is no std::exception.
void LogSwallowedEventError(const char* ListName, const char* Cause);

template <typename... Args> class TEventList
{
public:
    using THandler = std::function<void(Args...)>;

    // Name: what the log calls the list (a string that lives as long).
    explicit TEventList(TEventErrorPolicy Policy, const char* Name = nullptr) : FPolicy(Policy), FName(Name)
    {}
    // Subscribers of a list destroyed during a call are not called any more.
    ~TEventList() { Clear(); }
    TEventList(const TEventList&) = delete;
    TEventList& operator=(const TEventList&) = delete;

    TEventErrorPolicy Policy() const { return FPolicy; }
    const char* Name() const { return FName; }

    // Appends a subscriber; an empty function is not stored and gives 0.
    TEventToken Add(THandler Handler)
    {
        if (!Handler)
            return 0;
        auto E = std::make_shared<TEntry>();
        E->Token = NewEventToken();
        E->Handler = std::move(Handler);
        FEntries.push_back(E);
        return E->Token;
    }

    // Removes the subscription; false when the token is not (or no longer) here.
    bool Remove(TEventToken Token)
    {
        for (auto It = FEntries.begin(); It != FEntries.end(); ++It) {
            if ((*It)->Token == Token) {
                (*It)->Removed = true;
                FEntries.erase(It);
                return true;
            }
        }
        return false;
    }

    void Clear()
    {
        for (auto& E : FEntries)
            E->Removed = true;
        FEntries.clear();
    }

    int Count() const { return int(FEntries.size()); }
    bool IsEmpty() const { return FEntries.empty(); }
    bool Contains(TEventToken Token) const
    {
        for (const auto& E : FEntries)
            if (E->Token == Token)
                return true;
        return false;
    }

    // Calls every subscriber in subscription order.
    void Send(Args... A) const
    {
        // The copy keeps the subscribers (and their functions) alive even
        // when one of them clears the list or destroys its owner.
        const std::vector<std::shared_ptr<TEntry>> Snapshot = FEntries;
        const TEventErrorPolicy Policy = FPolicy;
        const char* Name = FName;
        for (const auto& E : Snapshot) {
            if (E->Removed)
                continue;
            if (Policy == epPassOn) {
                E->Handler(A...);
            } else {
                // Swallowed by this list's contract, but not silently.
                try {
                    E->Handler(A...);
                } catch (const std::exception& Error) {
                    LogSwallowedEventError(Name, Error.what());
                } catch (...) {
                    LogSwallowedEventError(Name, nullptr);
                }
            }
        }
    }

    void operator()(Args... A) const { Send(A...); }

private:
    struct TEntry
    {
        TEventToken Token = 0;
        THandler Handler;
        bool Removed = false;
    };

    TEventErrorPolicy FPolicy;
    const char* FName;
    std::vector<std::shared_ptr<TEntry>> FEntries;
};

} // namespace trv
