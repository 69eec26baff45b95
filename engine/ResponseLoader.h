#pragma once

#include "engine/ImpulseResponseBank.h"

#include <atomic>
#include <memory>

namespace orvex
{
// Makes, off the audio thread, the entries that playing instances select (decodes a
// recording, or synthesises a decay time between the steps): one low-priority
// thread for the whole process, running while any instance is attached. Each instance holds
// a Request; its audio thread names the entry it wants and the loader decodes it into the
// bank, where the instance finds it (ImpulseResponseBank::find) on a later block.
//
// A request holds only the latest wish: an instance whose selection moves on before the
// loader reaches it gets the entry it wants now, and nothing queues up behind it.
class ResponseLoader
{
public:
    class Request
    {
    public:
        Request() = default;
        Request (const Request&) = delete;
        Request& operator= (const Request&) = delete;
        ~Request() { detach(); }

        // Message thread: requests go to `bank` from now on (the loader starts if need be).
        void attach (std::shared_ptr<ImpulseResponseBank> bank);
        // Message thread: no more requests (the loader stops with the last one attached).
        void detach();

        // Audio thread: wants this entry made. Never allocates, locks or waits.
        void ask (ResponseKey key) noexcept;

    private:
        friend class ResponseLoader;
        std::shared_ptr<ImpulseResponseBank> bank; // read by the loader under its lock
        std::atomic<int> wanted { -1 };            // catalogue::responseIndex, -1 for none
        bool attached = false;
    };

    // The loader's side: the bank a request goes to.
    static std::shared_ptr<ImpulseResponseBank> bankOf (const Request& request) { return request.bank; }

    // The loader's side: takes a request's latest wish (-1 if none) and the bank it is for.
    static int take (Request& request, std::shared_ptr<ImpulseResponseBank>& bank) noexcept
    {
        bank = request.bank;
        return request.wanted.exchange (-1);
    }
};
} // namespace orvex
