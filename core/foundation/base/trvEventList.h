#pragma once

// Lists of subscribers to one event. Subscribers run in the order they
// subscribed. Subscribing returns a subscription that removes the subscriber
// when it goes, so a view that holds its subscriptions as members is
// unsubscribed by its own destruction, whatever order its parts are freed in.
// Whether a subscriber's exception stops the others and reaches the sender,
// or is swallowed so the rest still run, is chosen per list.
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
#include <utility>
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

// What a subscription needs of its list.
class IEventSource
{
public:
    virtual bool Remove(TEventToken Token) = 0;

protected:
    ~IEventSource() = default;
};

// One subscriber's place in one list: move-only, removes the subscriber when
// it is destroyed, reset or assigned over. It holds its list weakly, so a
// subscription that outlives its list does nothing when it goes. An empty
// subscription (default, moved from, or for an empty function) has token 0.
class [[nodiscard]] TEventSubscription
{
public:
    TEventSubscription() = default;
    TEventSubscription(std::weak_ptr<IEventSource> Source, TEventToken Token)
        : FSource(std::move(Source)), FToken(Token)
    {}
    ~TEventSubscription() { Reset(); }
    TEventSubscription(const TEventSubscription&) = delete;
    TEventSubscription& operator=(const TEventSubscription&) = delete;
    TEventSubscription(TEventSubscription&& Other) noexcept
        : FSource(std::move(Other.FSource)), FToken(std::exchange(Other.FToken, 0))
    {}
    TEventSubscription& operator=(TEventSubscription&& Other) noexcept
    {
        if (this != &Other) {
            Reset();
            FSource = std::move(Other.FSource);
            FToken = std::exchange(Other.FToken, 0);
        }
        return *this;
    }

    TEventToken Token() const { return FToken; }
    bool IsEmpty() const { return FToken == 0; }

    // Unsubscribes now; nothing when the list is gone or the subscriber was
    // removed already.
    void Reset()
    {
        const TEventToken Token = std::exchange(FToken, 0);
        if (Token == 0)
            return;
        if (const std::shared_ptr<IEventSource> Source = FSource.lock())
            Source->Remove(Token);
        FSource.reset();
    }

private:
    std::weak_ptr<IEventSource> FSource;
    TEventToken FToken = 0;
};

template <typename... Args> class TEventList : public IEventSource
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

    // Appends a subscriber for as long as the subscription lives; an empty
    // function is not stored and gives an empty subscription.
    TEventSubscription Add(THandler Handler)
    {
        if (!Handler)
            return {};
        auto E = std::make_shared<TEntry>();
        E->Token = NewEventToken();
        E->Handler = std::move(Handler);
        FEntries.push_back(E);
        return TEventSubscription(FSelf, E->Token);
    }

    // Removes the subscription; false when the token is not (or no longer) here.
    bool Remove(TEventToken Token) override
    {
        for (auto It = FEntries.begin(); It != FEntries.end(); ++It) {
            if ((*It)->Token == Token) {
                // Freed after the erase: the handler may own another
                // subscription of this list, whose end removes it here too.
                const std::shared_ptr<TEntry> Gone = *It;
                Gone->Removed = true;
                FEntries.erase(It);
                return true;
            }
        }
        return false;
    }
    bool Remove(const TEventSubscription& Subscription) { return Remove(Subscription.Token()); }

    void Clear()
    {
        // Freed after the list is empty, for the same reason as in Remove.
        const std::vector<std::shared_ptr<TEntry>> Gone = std::move(FEntries);
        FEntries.clear();
        for (const auto& E : Gone)
            E->Removed = true;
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
    bool Contains(const TEventSubscription& Subscription) const { return Contains(Subscription.Token()); }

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
    // The subscriptions' weak link to this list; it expires first when the
    // list goes. It owns nothing: the deleter is empty.
    std::shared_ptr<IEventSource> FSelf{this, [](IEventSource*) {}};
};

} // namespace trv
