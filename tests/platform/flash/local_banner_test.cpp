// The shipped local banner is the generator's output, and it is a banner.
#include "platform/flash/parser.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

// A file that can't be opened reads as empty, so a caller must rule out empty before it compares
// two results.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The movie body, uncompressed: zlib's output may differ between versions, the movie may not.
QByteArray body(const QByteArray& file) {
    // Anything too short for a header, or not zlib-compressed, is compared as it stands.
    if (file.size() < 8 || file[0] != 'C')
        return file;
    QByteArray out(file.size() * 50, 0);
    // zlib takes this as the room available and hands back the length written, which the resize
    // below trims to.
    uLongf size = static_cast<uLongf>(out.size());
    uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
               reinterpret_cast<const Bytef*>(file.constData() + 8),
               static_cast<uLong>(file.size() - 8));
    out.resize(static_cast<qsizetype>(size));
    // The eight header bytes are stored uncompressed, so signature, version and declared length
    // are compared too.
    return file.left(8) + out;
}

TEST(FlashLocalBanner, GeneratorReproducesTheShippedFile) {
    QTemporaryDir dir;
    const QString out = dir.filePath("locflash.swf");
    const QString tool = QCoreApplication::applicationDirPath() + "/mkbanner";
    ASSERT_EQ(QProcess::execute(tool, {out}), 0);
    const QByteArray shipped = readAll(TUNAVO_SOURCE_DIR "/assets/locflash.swf");
    ASSERT_FALSE(shipped.isEmpty());
    EXPECT_EQ(body(readAll(out)), body(shipped)) << "run mkbanner assets/locflash.swf";
    // The copy beside the test program must match byte for byte, compression included.
    EXPECT_EQ(readAll(QCoreApplication::applicationDirPath() + "/locflash.swf"), shipped);
}

TEST(FlashLocalBanner, IsAStripOfSeveralFrames) {
    auto movie = swf::loadMovieFile(TUNAVO_SOURCE_DIR "/assets/locflash.swf");
    ASSERT_TRUE(movie);
    // Sizes are in twips: 5055 is 252.75 pixels and 660 is 33.
    EXPECT_EQ(movie->frameSize.width(), 5055);
    EXPECT_EQ(movie->frameSize.height(), 660);
    EXPECT_GT(movie->timeline.frames.size(), 4u);
    EXPECT_GT(movie->frameRate, 0);
}

} // namespace

int main(int argc, char** argv) {
    // The application object has to exist before the tests run, since applicationDirPath depends
    // on it.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
