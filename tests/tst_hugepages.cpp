/*
 * Calls the global allocation functions in pairs and checks the blocks they hand out. The first
 * test goes through the plain, array, nothrow, sized and aligned forms with small sizes, giving
 * back a block with the form that matches its allocation. The second asks for more than two huge
 * blocks at once and fills them. No application object with a GUI is needed.
 */
#include "platform/HugePages.h"

#include <QTest>

#include <cstdint>
#include <cstring>
#include <new>

namespace {

// Stricter than the usual default alignment of new, so since C++17 the new and delete expressions
// on this type pick the overloads that take std::align_val_t.
struct alignas(64) Aligned
{
    char bytes[64];
};

bool alignedTo(const void *block, std::size_t alignment)
{
    return reinterpret_cast<std::uintptr_t>(block) % alignment == 0;
}

} // namespace

// Built under AddressSanitizer: a block freed by a delete that does not match the new that
// gave it aborts the program.
class TestHugePages : public QObject
{
    Q_OBJECT

private slots:
    void everyNewHasItsDelete()
    {
        delete new int(1);
        delete[] new int[3];
        ::operator delete(::operator new(10), 10);
        ::operator delete[](::operator new[](10), 10);
        delete new (std::nothrow) int(2);
        delete[] new (std::nothrow) int[3];
        ::operator delete(::operator new(10, std::nothrow), std::nothrow);
        ::operator delete[](::operator new[](10, std::nothrow), std::nothrow);

        Aligned *one = new Aligned;
        QVERIFY(alignedTo(one, alignof(Aligned)));
        delete one;
        Aligned *many = new Aligned[3];
        QVERIFY(alignedTo(many, alignof(Aligned)));
        delete[] many;
        const auto alignment = std::align_val_t(256);
        // The size is smaller than the alignment: ten bytes must still start at a multiple of 256.
        void *block = ::operator new(10, alignment);
        QVERIFY(alignedTo(block, 256));
        ::operator delete(block, alignment);
        ::operator delete(::operator new(10, alignment), 10, alignment);
        ::operator delete[](::operator new[](10, alignment), alignment);
        ::operator delete[](::operator new[](10, alignment), 10, alignment);
        ::operator delete(::operator new(10, alignment, std::nothrow), alignment, std::nothrow);
        ::operator delete[](::operator new[](10, alignment, std::nothrow), alignment,
                            std::nothrow);
        ::operator delete(::operator new(0));
    }

    // Blocks large enough for huge pages, plain and aligned, are whole and writable.
    void largeBlocks()
    {
        // The odd 123 bytes keep the size from being a multiple of HugeBlockSize, so the last byte
        // checked below lies in a partly used tail.
        const std::size_t size = 2 * HugeBlockSize + 123;
        char *plain = new char[size];
        std::memset(plain, 'x', size);
        QCOMPARE(plain[size - 1], 'x');
        delete[] plain;
        const auto alignment = std::align_val_t(4096);
        void *aligned = ::operator new(size, alignment);
        QVERIFY(alignedTo(aligned, 4096));
        std::memset(aligned, 'y', size);
        ::operator delete(aligned, size, alignment);
    }
};

QTEST_GUILESS_MAIN(TestHugePages)
#include "tst_hugepages.moc"
