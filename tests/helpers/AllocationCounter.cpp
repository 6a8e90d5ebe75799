/*
 * Replaces every global operator new and delete with malloc-based versions that add one to a
 * per-thread tally while at least one AllocationCounter lives on that thread. Each counter reads
 * the tally when constructed and reports the difference. Both variables are thread_local, so other
 * threads' allocations never show. Under ThreadSanitizer the replacements are left out: the tally
 * stays at zero and isAvailable reports false.
 */
#include "helpers/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

// ThreadSanitizer's runtime defines the allocation functions itself.
#if defined(__SANITIZE_THREAD__)
#define WENDREL_COUNTS_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define WENDREL_COUNTS_ALLOCATIONS 0
#endif
#endif
#ifndef WENDREL_COUNTS_ALLOCATIONS
#define WENDREL_COUNTS_ALLOCATIONS 1
#endif

namespace
{
// A depth rather than a flag, so when counters are nested the tally keeps running until the
// outermost one is destroyed.
thread_local int countingDepth = 0;
thread_local long allocations = 0;

#if WENDREL_COUNTS_ALLOCATIONS
void* allocate (std::size_t size)
{
    if (countingDepth > 0)
        ++allocations;

    // malloc (0) may return null, so a zero-size request asks for one byte; a zero-size new then
    // still gets a pointer instead of throwing.
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (countingDepth > 0)
        ++allocations;

    const auto align = static_cast<std::size_t> (alignment);
    // aligned_alloc wants a size that is a multiple of the alignment. For example, 100 bytes at
    // alignment 64 rounds up to 128, and a size of 0 becomes one alignment unit.
    const auto rounded = (size + align - 1) / align * align;

    if (auto* p = std::aligned_alloc (align, rounded == 0 ? align : rounded))
        return p;

    throw std::bad_alloc();
}
#endif
} // namespace

#if WENDREL_COUNTS_ALLOCATIONS
void* operator new (std::size_t size)
{
    return allocate (size);
}
void* operator new[] (std::size_t size)
{
    return allocate (size);
}
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
// Goes through the nothrow scalar form, which turns bad_alloc into nullptr.
void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new (size, tag);
}
void* operator new (std::size_t size, std::align_val_t a)
{
    return allocateAligned (size, a);
}
void* operator new[] (std::size_t size, std::align_val_t a)
{
    return allocateAligned (size, a);
}
// Every delete form calls free, matching both malloc and aligned_alloc. The size and alignment
// arguments are not needed for that and are ignored.
void operator delete (void* p) noexcept
{
    std::free (p);
}
void operator delete[] (void* p) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::size_t, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept
{
    std::free (p);
}

#endif

namespace testing_helpers
{
AllocationCounter::AllocationCounter()
    : startCount (allocations)
{
    ++countingDepth;
}
AllocationCounter::~AllocationCounter()
{
    --countingDepth;
}
long AllocationCounter::count() const noexcept
{
    // Each counter subtracts its own start. A nested counter therefore sees only allocations made
    // since it was created, and the outer counter sees those as well.
    return allocations - startCount;
}
bool AllocationCounter::isAvailable() noexcept
{
    return WENDREL_COUNTS_ALLOCATIONS != 0;
}
} // namespace testing_helpers
