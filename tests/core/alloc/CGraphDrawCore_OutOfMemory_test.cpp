// Loads whose data-set allocation fails. A program of its own: it replaces
// the global operator new, which fails once for a block of the size asked
// and counts the bytes it hands out.
#include "core/CGraphDrawCore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "AllocatedBytes.h"
#include "TestSupport.h"

namespace {

std::atomic<size_t> gFailSize{0};  // 0: no allocation fails
std::atomic<size_t> gAllocated{0};

void* Allocate(size_t n) {
  size_t armed = n;
  if (n != 0 && gFailSize.compare_exchange_strong(armed, 0)) throw std::bad_alloc();
  gAllocated.fetch_add(n, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}

}  // namespace

size_t AllocatedBytes() { return gAllocated.load(); }

void* operator new(size_t n) { return Allocate(n); }
void* operator new[](size_t n) { return Allocate(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept {
  try {
    return Allocate(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](size_t n, const std::nothrow_t& tag) noexcept { return operator new(n, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using mirvex::test::TempDir;
using mirvex::test::WriteBytes;

// A new data set, and one read again from an own document, that can't be
// had fail with that reason and leave the graph as it was.
TEST(CGraphDrawCoreOutOfMemory, DataSetsThatCantBeHadSaySo) {
  TempDir dir;
  const std::string table = dir.File("t.csv");
  WriteBytes(table, "FormatType,2\nh1\nh2\n0,0,0\n1,2,3\n");
  CGraphDrawCore core;
  core.SetLanguage(mirvex::Language::English);
  std::vector<std::string> messages;
  gFailSize = sizeof(ShapeDataNode);
  EXPECT_FALSE(core.LoadDataFile(table, &messages, false));
  EXPECT_EQ(gFailSize, 0u);
  EXPECT_EQ(messages, std::vector<std::string>{"Can't read t.csv: there is not enough memory."});
  EXPECT_EQ(core.GetDataCount(), 0);

  messages.clear();
  ASSERT_TRUE(core.LoadDataFile(table, &messages, false));
  const std::string document = dir.File("g.mirvex");
  ASSERT_TRUE(core.SaveGraphFile(document, false, &messages));
  // Without the table's name the data set is the document's own.
  std::string text = mirvex::test::ReadBytes(document);
  for (size_t at; (at = text.find("FileName=/")) != std::string::npos;) text.erase(at, text.find("\r\n", at) + 2 - at);
  WriteBytes(document, text);
  CGraphDrawCore reread;
  reread.SetLanguage(mirvex::Language::Japanese);
  ASSERT_TRUE(reread.LoadDataFile(document, &messages, false));
  ASSERT_EQ(reread.GetDataCount(), 1);
  ASSERT_EQ(reread.GetDataAt(0)->Data.GetFilePath(), document);
  messages.clear();
  gFailSize = sizeof(ShapeDataNode);
  EXPECT_FALSE(reread.ReloadDataFiles(&messages));
  EXPECT_EQ(gFailSize, 0u);
  EXPECT_EQ(messages, std::vector<std::string>{"g.mirvex を読めません: メモリが足りません"});
  EXPECT_EQ(reread.GetDataAt(0)->Data.Model.Entities.First()->Model.PointCount(), 2);
}

}  // namespace
