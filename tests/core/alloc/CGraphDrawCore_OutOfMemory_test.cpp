// Loads whose data-set allocation fails, and an export whose allocation on
// a worker thread fails. A program of its own: it replaces the global
// operator new, which fails once for a block of the size asked or for the
// first block a thread other than the test's asks for, and counts the bytes
// it hands out.
#include "core/CGraphDrawCore.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "AllocatedBytes.h"
#include "DomeSurface.h"
#include "GraphSnapshot.h"
#include "ReplacedNew.h"
#include "ScopedWorkerThreads.h"
#include "TestSupport.h"

namespace {

std::atomic<size_t> gFailSize{0};  // 0: no allocation fails
std::atomic<bool> gFailOffThread{false};
std::atomic<std::thread::id> gTestThread{std::thread::id()};
std::atomic<size_t> gAllocated{0};

void* Allocate(size_t n) {
  size_t armed = n;
  if (n != 0 && gFailSize.compare_exchange_strong(armed, 0)) throw std::bad_alloc();
  if (gFailOffThread.load(std::memory_order_relaxed) && std::this_thread::get_id() != gTestThread.load() &&
      gFailOffThread.exchange(false))
    throw std::bad_alloc();
  gAllocated.fetch_add(n, std::memory_order_relaxed);
  // As operator new does: the new handler, while there is one, then again.
  for (;;) {
    if (void* p = std::malloc(n ? n : 1)) return p;
    const std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

}  // namespace

size_t AllocatedBytes() { return gAllocated.load(); }

void* ReplacedNewAllocate(size_t n) { return Allocate(n); }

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

// A binary STL of a grid of n x n points, two triangles per cell; one
// corner is not a number, so that the export collects each part's
// triangles on the worker threads.
void WriteGridStl(const std::string& path, int n) {
  std::string bytes(80, '\0');
  const uint32_t count = 2u * static_cast<uint32_t>((n - 1) * (n - 1));
  bytes.append(reinterpret_cast<const char*>(&count), 4);
  auto put = [&bytes](float x, float y, float z) {
    const float v[3] = {x, y, z};
    bytes.append(reinterpret_cast<const char*>(v), sizeof v);
  };
  for (int j = 0; j + 1 < n; ++j)
    for (int i = 0; i + 1 < n; ++i)
      for (int t = 0; t < 2; ++t) {
        put(0, 0, 1);
        const float x = static_cast<float>(i), y = static_cast<float>(j);
        const float z = i == 0 && j == 0 ? std::nanf("") : 0.01f * static_cast<float>((i * j) % 7);
        put(x, y, z);
        if (t == 0) {
          put(x + 1, y, 0.0f);
          put(x, y + 1, 0.0f);
        } else {
          put(x + 1, y, 0.0f);
          put(x + 1, y + 1, 0.0f);
        }
        bytes.append(2, '\0');
      }
  WriteBytes(path, bytes);
}

// A block that a worker thread of the 3-D model export can't have fails the
// export with that reason, not the program; the next export succeeds.
TEST(CGraphDrawCoreOutOfMemory, AnExportWhoseWorkerCantHaveMemorySaysSo) {
  mirvex::test::ScopedWorkerThreads workers(4);
  TempDir dir;
  const std::string mesh = dir.File("grid.stl"), model = dir.File("m.glb");
  WriteGridStl(mesh, 300);
  CGraphDrawCore core;
  core.SetLanguage(mirvex::Language::English);
  std::vector<std::string> messages;
  ASSERT_TRUE(core.LoadDataFile(mesh, &messages, false));
  const std::vector<double> options = {1.0, 1.0, 1.0, -1.2, -1.2, -1.2};
  gTestThread = std::this_thread::get_id();
  gFailOffThread = true;
  EXPECT_FALSE(core.SaveGlbFile(model, options, &messages));
  EXPECT_FALSE(gFailOffThread) << "no worker thread allocated";
  gFailOffThread = false;
  EXPECT_EQ(messages, std::vector<std::string>{"Can't save m.glb: there is not enough memory."});
  EXPECT_FALSE(std::ifstream(model).good());
  messages.clear();
  EXPECT_TRUE(core.SaveGlbFile(model, options, &messages)) << (messages.empty() ? "" : messages[0]);
}

// ThreadSanitizer's allocator aborts under an address-space cap, and its
// runtime refuses threads in a child forked from a threaded process.
#ifndef __SANITIZE_THREAD__
// A load in a child process whose address space may grow by `capMiB` from
// what it holds now (as `ulimit -v` limits a program): whether it succeeded,
// whether the graph stayed as it was, and its messages, one a line.
std::string LoadUnderAddressCap(CGraphDrawCore& core, const std::string& path, int capMiB) {
  int out[2];
  if (::pipe(out) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(out[0]);
    long vmKiB = 0;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("VmSize:", 0) == 0) vmKiB = std::atol(line.c_str() + 7);
    const rlim_t bytes = static_cast<rlim_t>(vmKiB + capMiB * 1024L) * 1024;
    const rlimit cap{bytes, bytes};
    std::string text;
    if (vmKiB == 0 || ::setrlimit(RLIMIT_AS, &cap) != 0) {
      text = "no cap";
    } else {
      const std::string before = mirvex::test::GraphSnapshot(core);
      std::vector<std::string> messages;
      const bool loaded = core.LoadDataFile(path, &messages, false);
      text = std::string(loaded ? "loaded" : "refused") +
             (mirvex::test::GraphSnapshot(core) == before ? " unchanged\n" : " changed\n");
      for (const std::string& m : messages) text += m + "\n";
    }
    for (size_t done = 0; done < text.size();) {
      const ssize_t n = ::write(out[1], text.data() + done, text.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    ::_exit(0);
  }
  ::close(out[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  ::close(out[0]);
  int status = 0;
  if (child > 0) ::waitpid(child, &status, 0);
  return text;
}

// Under an address-space cap an IGES surface whose tessellation runs out of
// memory says so, not that it can't be tessellated; a document whose
// drawing read runs out of memory is refused whole with that reason, the
// graph as it was (not opened with the tables before it and the drawing
// called unreadable). Without the cap the document opens.
TEST(CGraphDrawCoreOutOfMemory, LoadsThatRunOutOfMemoryUnderACapSaySo) {
  TempDir dir;
  const std::string surface = dir.File("dome.igs");
  WriteBytes(surface, mirvex::test::DomeSurfaceIges(10000.0));
  const std::string document = dir.File("plans.mirvex");
  std::string text = "#GraphData\r\nFormatType,2\r\nh1\r\nh2\r\n0,0,0\r\n1,2,3\r\n";
  for (int i = 0; i < 2; ++i) text += "#GraphData\r\nFormatType,300\r\nh\r\nh\r\ndome.igs\r\n";
  WriteBytes(document, text);
  CGraphDrawCore core;
  core.SetLanguage(mirvex::Language::English);
  std::vector<std::string> messages;
  const std::string table = dir.File("t.csv");
  WriteBytes(table, "FormatType,2\nh1\nh2\n0,0,0\n1,2,3\n");
  ASSERT_TRUE(core.LoadDataFile(table, &messages, false));
  const struct {
    std::string path, says;
  } cases[] = {
      {surface, "refused unchanged\nCan't read dome.igs: there is not enough memory.\n"},
      {document, "refused unchanged\nCan't read plans.mirvex: the table of data set 2 can't be read.\n"
                 "Can't read plans.mirvex: there is not enough memory.\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(LoadUnderAddressCap(core, c.path, 24), c.says) << c.path;
  EXPECT_EQ(LoadUnderAddressCap(core, document, 4096).substr(0, 15), "loaded changed\n");
}
#endif

}  // namespace
