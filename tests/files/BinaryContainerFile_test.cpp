// The binary container: exact bytes of its pieces, and a reader that fails
// cleanly on cut, damaged and hostile bodies.
#include "files/BinaryContainerFile.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <climits>
#include <cstring>
#include <functional>

#include "BinaryBytes.h"
#include "ScopedWorkerThreads.h"
#include "TestSupport.h"
#include "ZlibBomb.h"
#include "files/ReadBudget.h"
#include "platform/SafeFileWriter.h"
#include "util/ImagePixelBuffer.h"
#include "util/WorkerThreads.h"

using mirvex::test::Compressed;
using mirvex::test::FirstDifference;
using mirvex::test::Int;
using mirvex::test::ReadBytes;
using mirvex::test::RawBytes;
using mirvex::test::Real;
using mirvex::test::Str;
using mirvex::test::TempDir;
using mirvex::test::WriteBytes;

namespace {

TEST(BinaryContainerFile, PiecesHaveTheirExactBytes) {
  TempDir dir;
  EXPECT_EQ(RawBytes(dir, [](BinaryOutStream& o) { o.WriteMarkerField("Mirvex Binary"); }),
            std::string("Mirvex Binary\0", 14) + std::string(11, ' '));
  EXPECT_EQ(RawBytes(dir, [](BinaryOutStream& o) { o.WriteMarkerField("Mirvex Setting Binary"); }),
            std::string("Mirvex Setting Binary\0", 22) + "   ");
  EXPECT_EQ(RawBytes(dir, [](BinaryOutStream& o) { o.WriteString(""); }), Int(0));
  EXPECT_EQ(RawBytes(dir, [](BinaryOutStream& o) { o.WriteStringList({}); }), Int(0));
  // A settings line keeps its line feed: 12 bytes.
  EXPECT_EQ(RawBytes(dir, [](BinaryOutStream& o) { o.WriteStringList({"[GraphDraw]\n", "A=1\n"}); }),
            Int(2) + Int(12) + "[GraphDraw]\n" + Int(4) + "A=1\n");
  EXPECT_EQ(RawBytes(dir, [](BinaryOutStream& o) { WriteSettingSection(o, "SelectData", {}); }),
            Str("SelectData Begin") + Int(0) + Str("SelectData End"));
  double real = -2.5;
  EXPECT_EQ(RawBytes(dir, [](BinaryOutStream& o) { o.WriteReal(-2.5); }),
            std::string(reinterpret_cast<const char*>(&real), 8));
  EXPECT_EQ(std::memcmp(&real, "\0\0\0\0\0\0\x04\xc0", 8), 0);  // little-endian IEEE

  ImagePixelBuffer image;
  image.SetFileName("back.png");
  image.Width = 2;
  image.Height = 1;
  image.Pixels = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(RawBytes(dir, [&](BinaryOutStream& o) { WriteImageRecord(o, image); }),
            Str("back.png") + Int(1) + Int(2) + Int(1) + std::string("\1\2\3\4\5\6\7\x08", 8));
  ImagePixelBuffer empty;
  empty.SetFileName("gone.png");
  EXPECT_EQ(RawBytes(dir, [&](BinaryOutStream& o) { WriteImageRecord(o, empty); }),
            Str("gone.png") + Int(1) + Int(0) + Int(0));
}

TEST(BinaryContainerFile, BodyIsOneZlibStreamOfTheNamedParameters) {
  TempDir dir;
  const std::string bytes = RawBytes(dir, [](BinaryOutStream& o) {
    o.WriteMarkerField("Mirvex Binary");
    o.WriteInt(5);
    o.BeginBody();
    o.WriteString("File Begin");
    o.WriteString("File End");
  });
  ASSERT_GT(bytes.size(), 31u);
  // Deflate, window 15 (0x78), default level (0x9c).
  EXPECT_EQ(bytes.substr(29, 2), "\x78\x9c");
  std::string body(64, '\0');
  uLongf size = static_cast<uLongf>(body.size());
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(&body[0]), &size, reinterpret_cast<const Bytef*>(bytes.data() + 29),
                       static_cast<uLong>(bytes.size() - 29)),
            Z_OK);
  body.resize(size);
  EXPECT_EQ(body, Str("File Begin") + Str("File End"));
}

// The bytes with one of them changed by `mask`.
std::string Flipped(std::string bytes, size_t at, char mask) {
  bytes[at] = static_cast<char>(bytes[at] ^ mask);
  return bytes;
}

// A stream that must fail, and the reason it must give.
struct FailureCase {
  const char* Name;
  std::string Bytes;
  BinaryFailure Failure;
};

// A text of `bytes` bytes: runs of repeated text with noise, compressible,
// not trivially so.
std::string NoisyText(size_t bytes) {
  std::string content;
  uint32_t seed = 12345;
  while (content.size() < bytes) {
    seed = seed * 1103515245u + 12345u;
    content += "value," + std::to_string(seed >> 16) + std::string((seed >> 8) % 40, 'a' + (seed % 26)) + "\n";
  }
  return content;
}

// A body of many chunks, written in pieces that straddle the chunk size,
// is still one stream: zlib's own one-call decompressor returns every byte,
// the bytes do not depend on the thread count, and a small body is what
// zlib's own compressor makes of it.
TEST(BinaryContainerFile, ABigBodyIsOneStreamWhateverTheThreads) {
  TempDir dir;
  const std::string content = NoisyText((size_t(11) << 20) + 777);
  auto write = [&](int threads) {
    mirvex::test::ScopedWorkerThreads workers(threads);
    return RawBytes(dir, [&](BinaryOutStream& o) {
      o.WriteMarkerField("Mirvex Binary");
      o.BeginBody();
      for (size_t at = 0; at < content.size(); at += 300007) {
        const size_t n = std::min<size_t>(300007, content.size() - at);
        o.WriteBytes(content.data() + at, n);
      }
    });
  };
  const std::string one = write(1), eight = write(8);
  EXPECT_TRUE(one == eight) << FirstDifference(one, eight);
  std::string body(content.size() + 1, '\0');
  uLongf size = static_cast<uLongf>(body.size());
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(&body[0]), &size, reinterpret_cast<const Bytef*>(eight.data() + 25),
                       static_cast<uLong>(eight.size() - 25)),
            Z_OK);
  body.resize(size);
  EXPECT_TRUE(body == content) << FirstDifference(body, content);
  // About what one stream would take.
  EXPECT_LT(eight.size(), Compressed(content).size() * 102 / 100);

  const std::string small = content.substr(0, 5000);
  const std::string smallBytes = RawBytes(dir, [&](BinaryOutStream& o) {
    o.BeginBody();
    o.WriteBytes(small.data(), small.size());
  });
  EXPECT_TRUE(smallBytes == Compressed(small)) << FirstDifference(smallBytes, Compressed(small));
}

// One zlib stream of `content` from one deflater, flushed every `every`
// bytes with `flush`, at `level`.
std::string Deflated(const std::string& content, int level, int flush, size_t every) {
  z_stream zs{};
  EXPECT_EQ(deflateInit(&zs, level), Z_OK);
  std::string out(deflateBound(&zs, static_cast<uLong>(content.size())) + content.size() / every * 16 + 64, '\0');
  zs.next_out = reinterpret_cast<Bytef*>(&out[0]);
  zs.avail_out = static_cast<uInt>(out.size());
  for (size_t at = 0; at < content.size(); at += every) {
    const size_t n = std::min(every, content.size() - at);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data() + at));
    zs.avail_in = static_cast<uInt>(n);
    const bool last = at + n == content.size();
    EXPECT_EQ(deflate(&zs, last ? Z_FINISH : flush), last ? Z_STREAM_END : Z_OK);
  }
  out.resize(out.size() - zs.avail_out);
  deflateEnd(&zs);
  return out;
}

struct WholeRead {
  bool Ok = false;
  BinaryFailure Failure = BinaryFailure::None;
  std::string Bytes;
};

// Every body byte through the reader, in reads that straddle its pieces.
WholeRead ReadWhole(const TempDir& dir, const std::string& fileBytes, int threads) {
  const std::string path = dir.File("whole.bin");
  WriteBytes(path, fileBytes);
  mirvex::test::ScopedWorkerThreads workers(threads);
  BinaryInStream in;
  WholeRead r;
  if (in.Open(path) && in.BeginBody()) {
    std::string piece(300007, '\0');
    while (in.MoreData()) {
      if (!in.ReadBytes(&piece[0], piece.size())) {
        // The last read is short: take what the stream still had.
        break;
      }
      r.Bytes += piece;
    }
  }
  r.Ok = !in.Failed();
  r.Failure = in.Failure;
  return r;
}

// A big body is inflated on the threads between the writer's flush markers;
// any other zlib stream (one pass, flushes that refer back, marker bytes
// inside stored data) reads the same, and cut or damaged big bodies fail
// with the reasons of the one-pass reader.
TEST(BinaryContainerFile, BigBodiesReadTheSameWhateverWroteThem) {
  TempDir dir;
  // A multiple of the read size, so that whole reads take every byte.
  const std::string content = NoisyText(size_t(300007) * 40).substr(0, size_t(300007) * 40);
  std::string marked = content;  // marker bytes all through the data
  for (size_t at = 0; at + 4 <= marked.size(); at += 997) marked.replace(at, 4, std::string("\0\0\xff\xff", 4));
  mirvex::test::ScopedWorkerThreads workers(8);
  const std::string ours = RawBytes(dir, [&](BinaryOutStream& o) {
    o.BeginBody();
    o.WriteBytes(content.data(), content.size());
  });
  workers.Set(0);
  const struct {
    const char* Name;
    std::string Stream;
    const std::string* Content;
  } streams[] = {
      {"the writer's chunks", ours, &content},
      {"one pass of zlib", Compressed(content), &content},
      {"sync flushes that refer back", Deflated(content, 6, Z_SYNC_FLUSH, size_t(1) << 20), &content},
      {"full flushes of another size", Deflated(content, 6, Z_FULL_FLUSH, 777777), &content},
      {"full flushes of pieces longer than a writer's", Deflated(content, 6, Z_FULL_FLUSH, size_t(3) << 20), &content},
      {"stored blocks holding marker bytes", Deflated(marked, 0, Z_SYNC_FLUSH, size_t(1) << 20), &marked},
  };
  for (const auto& s : streams) {
    SCOPED_TRACE(s.Name);
    ASSERT_GT(s.Stream.size(), size_t(1) << 20);
    for (const int threads : {1, 8}) {
      const WholeRead r = ReadWhole(dir, s.Stream, threads);
      EXPECT_TRUE(r.Ok) << threads << " threads, failure " << static_cast<int>(r.Failure);
      EXPECT_TRUE(r.Bytes == *s.Content) << threads << " threads: " << FirstDifference(r.Bytes, *s.Content);
    }
  }

  const size_t marker = ours.find(std::string("\0\0\xff\xff", 4), ours.size() / 2);
  ASSERT_NE(marker, std::string::npos);
  const std::string flipped = Flipped(ours, ours.size() / 3, 0x5a);
  const std::string badSum = Flipped(ours, ours.size() - 1, 1);
  const FailureCase cases[] = {
      {"cut in the middle", ours.substr(0, ours.size() / 2), BinaryFailure::CutShort},
      {"cut right after a flush marker", ours.substr(0, marker + 4), BinaryFailure::CutShort},
      {"cut before the trailer", ours.substr(0, ours.size() - 4), BinaryFailure::CutShort},
      {"a flipped byte", flipped, BinaryFailure::Damaged},
      {"wrong Adler-32", badSum, BinaryFailure::Damaged},
      {"no zlib header", "\x12\x34" + ours.substr(2), BinaryFailure::Damaged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    for (const int threads : {1, 8}) {
      const WholeRead r = ReadWhole(dir, c.Bytes, threads);
      EXPECT_FALSE(r.Ok) << threads << " threads";
      EXPECT_EQ(static_cast<int>(r.Failure), static_cast<int>(c.Failure)) << threads << " threads";
      // What came before the cut is the content's start.
      if (c.Failure == BinaryFailure::CutShort) {
        EXPECT_TRUE(content.compare(0, r.Bytes.size(), r.Bytes) == 0) << threads << " threads";
      }
    }
  }
}

// Reads a body through the reader: its strings until the end.
struct BodyRead {
  bool Ok = false;
  BinaryFailure Failure = BinaryFailure::None;
  std::vector<std::string> Strings;
};

BodyRead ReadBody(const TempDir& dir, const std::string& fileBytes) {
  const std::string path = dir.File("body.bin");
  WriteBytes(path, fileBytes);
  BinaryInStream in;
  BodyRead r;
  if (!in.Open(path) || !in.BeginBody()) return r;
  std::string s;
  while (in.MoreData()) {
    if (!in.ReadString(s)) break;
    r.Strings.push_back(s);
  }
  r.Ok = !in.Failed();
  r.Failure = in.Failure;
  return r;
}

TEST(BinaryContainerFile, CutDamagedAndHostileBodiesFailWithTheirReason) {
  TempDir dir;
  const std::string good = Compressed(Str("File Begin") + Str("ShapeData Begin") + Str("File End"));
  BodyRead r = ReadBody(dir, good);
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(r.Strings.size(), 3u);
  // A clean stream may end between items.
  r = ReadBody(dir, Compressed(Str("File Begin")));
  EXPECT_TRUE(r.Ok);

  const std::string flipped = Flipped(good, good.size() / 2, 0x5a);
  const std::string badSum = Flipped(good, good.size() - 1, 1);
  const FailureCase cases[] = {
      {"stream cut before its trailer", good.substr(0, good.size() - 4), BinaryFailure::CutShort},
      {"stream cut after its header", good.substr(0, 2), BinaryFailure::CutShort},
      {"no stream at all", "", BinaryFailure::CutShort},
      {"flipped byte in the deflate data", flipped, BinaryFailure::Damaged},
      {"wrong Adler-32", badSum, BinaryFailure::Damaged},
      {"not zlib", "plain text here", BinaryFailure::Damaged},
      {"negative string length", Compressed(Int(-5) + "abc"), BinaryFailure::BadCount},
      {"string length 10^8 on a short stream", Compressed(Int(100000000) + "abc"), BinaryFailure::RecordCut},
      {"string length 2^31 - 1, past the file's budget", Compressed(Int(0x7fffffff) + "abc"), BinaryFailure::TooLarge},
      {"string cut inside its count", Compressed("\x03\0"), BinaryFailure::RecordCut},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    r = ReadBody(dir, c.Bytes);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(static_cast<int>(r.Failure), static_cast<int>(c.Failure));
  }
}

// A claimed count far beyond the data never allocates beyond what the file
// could decompress to soon: a short stream fails before a huge allocation.
TEST(BinaryContainerFile, HugeClaimedArraysAllocateByWhatArrives) {
  TempDir dir;
  const std::string path = dir.File("huge.bin");
  WriteBytes(path, Compressed(std::string(800, '\0')));
  const int64_t fileSize = static_cast<int64_t>(ReadBytes(path).size());
  // Within the file's budget the read fails where the data ends; past it
  // before anything is allocated.
  for (const int64_t count : {int64_t{20000000}, int64_t{0x7fffffff}, int64_t{1} << 40}) {
    BinaryInStream in;
    ASSERT_TRUE(in.Open(path) && in.BeginBody());
    std::vector<double> values;
    EXPECT_FALSE(in.ReadReals(values, count));
    const bool within = count * 8 <= mirvex::ReadBudget::RecordLimit(static_cast<uint64_t>(fileSize));
    EXPECT_EQ(static_cast<int>(in.Failure),
              static_cast<int>(within ? BinaryFailure::RecordCut : BinaryFailure::TooLarge));
    EXPECT_LE(static_cast<int64_t>(values.capacity() * 8), fileSize * 16 + 4096 + 65536 * 8);
  }
  BinaryInStream in;
  ASSERT_TRUE(in.Open(path) && in.BeginBody());
  std::vector<double> values;
  EXPECT_FALSE(in.ReadReals(values, -1));
  EXPECT_EQ(static_cast<int>(in.Failure), static_cast<int>(BinaryFailure::BadCount));
}

TEST(BinaryContainerFile, ImageRecordsReadBackOrFailOnBadSizes) {
  TempDir dir;
  const std::string name = Str("p.png") + Int(1);
  const struct {
    const char* Name;
    std::string Body;
    bool Ok;
    int32_t Width, Height;
  } cases[] = {
      {"2 x 1 pixels", name + Int(2) + Int(1) + std::string(8, '\x11'), true, 2, 1},
      {"width 0: the name alone", name + Int(0) + Int(7), true, 0, 0},
      {"negative height", name + Int(2) + Int(-1), false, 0, 0},
      {"pixels cut short", name + Int(2) + Int(2) + std::string(15, '\x11'), false, 0, 0},
      {"2^31 - 1 squared pixels claimed", name + Int(0x7fffffff) + Int(0x7fffffff) + std::string(64, '\0'), false, 0,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = dir.File("image.bin");
    WriteBytes(path, Compressed(c.Body));
    BinaryInStream in;
    ASSERT_TRUE(in.Open(path) && in.BeginBody());
    ImagePixelBuffer image;
    image.Width = 9;
    EXPECT_EQ(ReadImageRecord(in, image), c.Ok);
    EXPECT_EQ(image.Width, c.Width);
    EXPECT_EQ(image.Height, c.Height);
    EXPECT_EQ(image.Pixels.size(), static_cast<size_t>(c.Width) * static_cast<size_t>(c.Height) * 4);
    EXPECT_EQ(image.FileName, "p.png");
  }
}

TEST(BinaryContainerFile, MarkerFieldTakesTheTextBeforeItsFirstNul) {
  TempDir dir;
  const struct {
    std::string Field;
    bool Document;
  } cases[] = {
      {std::string("Mirvex Binary\0", 14) + std::string(11, ' '), true},
      {std::string("Mirvex Binary\0", 14) + std::string(11, 'x'), true},  // any padding
      {std::string("Mirvex Binaryx\0", 15) + std::string(10, ' '), false},
      {std::string("Mirvex Binary") + std::string(12, ' '), false},  // no NUL
      {std::string("Mirvex Bin"), false},                          // short file
  };
  for (const auto& c : cases) {
    const std::string path = dir.File("m.bin");
    WriteBytes(path, c.Field);
    EXPECT_EQ(HasBinaryMagic(path, kBinaryDocumentMagic), c.Document) << c.Field;
  }
}

}  // namespace

// Bytes inflated are charged to the file's budget: a body far beyond its
// compressed size fails with TooLarge once the budget is spent, read in one
// pass or in pieces on the threads, having inflated no more than the
// budget; constant data of a real size (5 M zero values) reads to its end
// though it deflates a thousand times.
TEST(BinaryContainerFile, InflatedBytesStayWithinTheFilesBudget) {
  TempDir dir;
  const std::string path = dir.File("bomb.bin");
  const struct {
    const char* Name;
    int64_t Zeros;
    bool Refused;
  } cases[] = {
      {"700 MB of zeros, one pass", int64_t{700} << 20, true},
      {"2 GB of zeros, in pieces", int64_t{2} << 30, true},
      {"5 M zero values", int64_t{40000000}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    mirvex::test::ZlibBomb bomb;
    bomb.Fill(c.Zeros);
    WriteBytes(path, bomb.Stream());
    const int64_t fileSize = static_cast<int64_t>(ReadBytes(path).size());
    ASSERT_GT(c.Zeros / fileSize, mirvex::ReadBudget::kInflateRatio);
    BinaryInStream in;
    ASSERT_TRUE(in.Open(path) && in.BeginBody());
    while (in.MoreData()) in.Skip();
    EXPECT_LE(in.Budget().Inflated(), mirvex::ReadBudget::InflatedLimit(static_cast<uint64_t>(fileSize)));
    if (c.Refused) {
      EXPECT_EQ(static_cast<int>(in.Failure), static_cast<int>(BinaryFailure::TooLarge));
    } else {
      EXPECT_FALSE(in.Failed());
      EXPECT_EQ(in.Budget().Inflated(), c.Zeros);
    }
  }
}

// The budget grows with the file's size, and a charge that would pass it,
// or overflow, takes nothing.
TEST(BinaryContainerFile, ReadBudgetGrowsWithTheFileAndRefusesWhatPassesIt) {
  using mirvex::ReadBudget;
  EXPECT_EQ(ReadBudget::RecordLimit(0), ReadBudget::kRecordFloorBytes);
  EXPECT_EQ(ReadBudget::RecordLimit(1 << 20) - ReadBudget::RecordLimit(0), int64_t{64} << 20);
  EXPECT_EQ(ReadBudget::InflatedLimit(1 << 20) - ReadBudget::InflatedLimit(0), int64_t{256} << 20);
  ReadBudget budget(1000);
  const int64_t limit = ReadBudget::RecordLimit(1000);
  EXPECT_TRUE(budget.TakeRecords(limit / 8, 8));
  EXPECT_FALSE(budget.TakeRecords(1, 8));
  EXPECT_EQ(budget.Records(), limit / 8 * 8);
  ReadBudget fresh(1000);
  EXPECT_FALSE(fresh.TakeRecords(INT64_MAX, 8));
  EXPECT_FALSE(fresh.TakeRecords(-1, 8));
  EXPECT_EQ(fresh.Records(), 0);
  EXPECT_TRUE(fresh.TakeRecords(INT64_MAX, 0));
  EXPECT_FALSE(ReadBudget().TakeInflated(1));
}
