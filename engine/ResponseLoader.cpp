#include "engine/ResponseLoader.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <utility>
#include <vector>

#if JUCE_WINDOWS
 #include <windows.h>
#else
 #include <cerrno>
 #include <ctime>
 #include <semaphore.h>
#endif

namespace orvex
{
namespace
{
// A counting semaphore: posting it is a single system call that neither allocates nor
// takes a lock, so an audio thread may wake the loader with it.
class Wakeup
{
public:
#if JUCE_WINDOWS
    Wakeup() : handle (CreateSemaphoreW (nullptr, 0, 0x7fffffff, nullptr)) {}
    ~Wakeup() { CloseHandle (handle); }
    void post() noexcept { ReleaseSemaphore (handle, 1, nullptr); }
    void wait (int milliseconds) noexcept { WaitForSingleObject (handle, (DWORD) milliseconds); }

private:
    HANDLE handle;
#else
    Wakeup() { sem_init (&semaphore, 0, 0); }
    ~Wakeup() { sem_destroy (&semaphore); }
    void post() noexcept { sem_post (&semaphore); }
    // Until posted or the time is up.
    void wait (int milliseconds) noexcept
    {
        timespec until {};
        clock_gettime (CLOCK_REALTIME, &until);
        until.tv_sec += milliseconds / 1000;
        until.tv_nsec += (long) (milliseconds % 1000) * 1000000L;
        if (until.tv_nsec >= 1000000000L)
        {
            ++until.tv_sec;
            until.tv_nsec -= 1000000000L;
        }
        while (sem_timedwait (&semaphore, &until) != 0 && errno == EINTR) // interrupted by a signal: wait on
        {
        }
    }

private:
    sem_t semaphore;
#endif
};

// The process's loader: the requests attached and the thread serving them.
class Loader final : private juce::Thread
{
public:
    Loader() : juce::Thread ("Orvex response loader") {}

    static Loader& instance()
    {
        static Loader loader;
        return loader;
    }

    void attach (ResponseLoader::Request& request)
    {
        const std::scoped_lock life (lifecycle);
        {
            const std::scoped_lock hold (lock);
            if (std::find (requests.begin(), requests.end(), &request) == requests.end())
                requests.push_back (&request);
        }
        if (! isThreadRunning())
            startThread (Priority::low);
    }

    void detach (ResponseLoader::Request& request)
    {
        const std::scoped_lock life (lifecycle);
        bool last = false;
        {
            const std::scoped_lock hold (lock);
            requests.erase (std::remove (requests.begin(), requests.end(), &request), requests.end());
            last = requests.empty();
        }
        if (last && isThreadRunning())
        {
            signalThreadShouldExit();
            wakeup.post();
            stopThread (-1);
        }
    }

    void wake() noexcept { wakeup.post(); }

    // Guards the requests' banks against a detach while the loader reads them.
    std::mutex lock;

private:
    // Samples first: an instance's heads start on them while the tails' spectra, which
    // the tails need only once the heads have switched, are made one entry at a time,
    // each after looking for newer wishes. Every sweepSeconds the banks in use let go of
    // the entries no one holds (ImpulseResponseBank::releaseUnused).
    void run() override
    {
        using Job = std::pair<std::shared_ptr<ImpulseResponseBank>, int>;
        std::vector<Job> jobs, tails;
        std::vector<std::shared_ptr<ImpulseResponseBank>> banks;
        auto lastSweep = std::chrono::steady_clock::now();
        while (! threadShouldExit())
        {
            if (tails.empty())
                wakeup.wait (sweepSeconds * 1000);
            if (std::chrono::steady_clock::now() - lastSweep >= std::chrono::seconds (sweepSeconds))
            {
                lastSweep = std::chrono::steady_clock::now();
                sweep (banks);
            }
            {
                const std::scoped_lock hold (lock);
                for (auto* request : requests)
                {
                    std::shared_ptr<ImpulseResponseBank> bank;
                    const int index = ResponseLoader::take (*request, bank);
                    if (index >= 0 && bank != nullptr)
                        jobs.emplace_back (std::move (bank), index);
                }
            }
            for (auto& job : jobs)
                if (! threadShouldExit())
                {
                    job.first->loadSamples (catalogue::responseAt (job.second));
                    tails.push_back (std::move (job));
                }
            jobs.clear();
            if (! tails.empty() && ! threadShouldExit())
            {
                const auto& [bank, index] = tails.front();
                bank->load (catalogue::responseAt (index));
                tails.erase (tails.begin()); // a bank whose last instance has gone goes now
            }
        }
    }

    // Each bank in use lets go of the entries no one holds; `banks` is only room to gather them.
    void sweep (std::vector<std::shared_ptr<ImpulseResponseBank>>& banks)
    {
        {
            const std::scoped_lock hold (lock);
            for (auto* request : requests)
                if (auto bank = ResponseLoader::bankOf (*request); bank != nullptr && std::find (banks.begin(), banks.end(), bank) == banks.end())
                    banks.push_back (std::move (bank));
        }
        for (const auto& bank : banks)
            bank->releaseUnused();
        banks.clear();
    }

    static constexpr int sweepSeconds = 5;

    std::mutex lifecycle;
    std::vector<ResponseLoader::Request*> requests;
    Wakeup wakeup;
};
} // namespace

void ResponseLoader::Request::attach (std::shared_ptr<ImpulseResponseBank> newBank)
{
    auto& loader = Loader::instance();
    {
        const std::scoped_lock hold (loader.lock);
        bank = std::move (newBank);
        wanted = -1;
    }
    if (! attached)
        loader.attach (*this);
    attached = true;
}

void ResponseLoader::Request::detach()
{
    if (! attached)
        return;
    auto& loader = Loader::instance();
    loader.detach (*this);
    const std::scoped_lock hold (loader.lock);
    bank.reset();
    attached = false;
}

void ResponseLoader::Request::ask (ResponseKey key) noexcept
{
    wanted.store (catalogue::responseIndex (key));
    Loader::instance().wake();
}
} // namespace orvex
