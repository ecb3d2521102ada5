#pragma once

#include <QString>

#include <cstdint>

// Process-wide set-up of the image library: initialisation, resource limits,
// the folder of its disk cache, silenced TIFF warnings and the progress hook.
// Every Image constructor makes sure it has run; program entries call
// initialize early to choose the temporary folder themselves.
class ImageLibrary {
public:
    // Who answers SIGTERM, SIGINT and the like: the program itself (the
    // library installs no handlers), or the library, whose handlers remove
    // its cache files and end the process.
    enum class SignalHandlers { Program, Library };

    // Safe to call more than once and from any thread; only the first call acts.
    // An empty folder means the system's temporary folder.
    static void initialize(const QString& temporaryFolder = QString(),
                           SignalHandlers handlers = SignalHandlers::Program);
    // Bytes of pixels the library may hold in memory at once.
    static std::uint64_t memoryBudget();

    // A share of the memory budget that the library's pixel caches draw on,
    // held while it lives. Plain buffers as large as a print take one, so
    // that a page too large for the machine fails with a clear message
    // instead of exhausting the memory.
    class MemoryReservation {
    public:
        explicit MemoryReservation(std::uint64_t bytes);
        ~MemoryReservation();
        MemoryReservation(const MemoryReservation&) = delete;
        MemoryReservation& operator=(const MemoryReservation&) = delete;

        bool isGranted() const { return m_granted; }

    private:
        std::uint64_t m_bytes;
        bool m_granted;
    };
};
