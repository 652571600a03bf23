/*
 * Pins the rules for attachment labels, sender names, message bodies, download links and staged
 * files, without a client or session. Most tests are tables: a row holds an input and its exact
 * expected result, and the loop streams the input so that a failing row can be found. One builder
 * makes the attachments for both the label and the file tests. The last test alone writes to disk,
 * inside a temporary directory removed when it ends.
 */
#include "TessaryCore/mailbox/AssistantEmailFiles.h"
#include "TessaryCore/mailbox/AssistantEmailRecords.h"
#include "TessaryCore/net/APIError.h"
#include "tests/support/ScopedLocale.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

// The id is fixed, so a row varies just name, type and size. A missing name (nullopt) stays
// distinct from an empty one; the staging table passes both.
AssistantEmailAttachment attachment(std::optional<QString> name, std::optional<QString> type = std::nullopt,
                                    std::optional<qint64> size = std::nullopt)
{
    AssistantEmailAttachment a;
    a.attachment_id = QStringLiteral("a1");
    a.filename = std::move(name);
    a.content_type = std::move(type);
    a.size = size;
    return a;
}

TEST(MailboxAttachment, AKnownExtensionDecidesTheKindBeforeTheContentType)
{
    // The evidence is taken in order: a known extension, a known content type, the last suffix in
    // capitals, then "File". So report.pdf typed image/png is a PDF, archive.tar.gz is GZ, and
    // scan typed image/tiff ends at "File" because it has no suffix and that image type is not
    // among the known ones.
    const struct {
        std::optional<QString> name;
        std::optional<QString> type;
        const char* label;
    } cases[] = {
        {QStringLiteral("photo.JPG"), QStringLiteral("application/pdf"), "Image"},
        {QStringLiteral("report.pdf"), QStringLiteral("image/png"), "PDF"},
        {QStringLiteral("notes.md"), QStringLiteral("image/png"), "Text"},
        {QStringLiteral("scan"), QStringLiteral("image/webp"), "Image"},
        {QStringLiteral("scan"), QStringLiteral("image/tiff"), "File"},
        {QStringLiteral("doc"), QStringLiteral("application/pdf"), "PDF"},
        {QStringLiteral("readme"), QStringLiteral("text/plain"), "Text"},
        {QStringLiteral("archive.zip"), QStringLiteral("application/zip"), "ZIP"},
        {QStringLiteral("archive.zip"), QStringLiteral("image/png"), "Image"}, // zip is no known extension
        {QStringLiteral("archive.tar.gz"), std::nullopt, "GZ"},
        {std::nullopt, std::nullopt, "File"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(attachment(c.name, c.type).typeLabel(), QString::fromUtf8(c.label))
            << c.name.value_or("-").toStdString();
    EXPECT_EQ(attachment(std::nullopt).name(), QStringLiteral("Attachment"));
    // The size follows the kind after a dot. A negative size counts as unknown and drops the dot
    // as well, and one byte takes the singular.
    EXPECT_EQ(attachment(QStringLiteral("a.zip"), std::nullopt, 1234567).metadata(), QStringLiteral("ZIP · 1.2 MB"));
    EXPECT_EQ(attachment(QStringLiteral("a.zip"), std::nullopt, -1).metadata(), QStringLiteral("ZIP"));
    EXPECT_EQ(attachment(QStringLiteral("a.png"), std::nullopt, 1).metadata(), QStringLiteral("Image · 1 byte"));
}

TEST(MailboxPresentation, SendersAreNamedByTheirAddressAmongTheContacts)
{
    using namespace AssistantEmailPresentation;
    const struct {
        const char* sender;
        const char* address;
        const char* name;
    } cases[] = {
        {"Ana Lima <ana@example.com>", "ana@example.com", "Ana Lima"},
        {"\"Ben Okafor\" <ben@example.com> ", "ben@example.com", "Ben Okafor"},
        {"  orders@shop.example\n", "orders@shop.example", "orders@shop.example\n"},
        {"<only@address.example>", "only@address.example", "<only@address.example>"},
        {"weird > order <", "weird > order <", "weird > order <"},
        {"a <b> c <d@e.f>", "d@e.f", "a <b> c"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(address(QString::fromUtf8(c.sender)), QString::fromUtf8(c.address)) << c.sender;
        EXPECT_EQ(sender(QString::fromUtf8(c.sender)), QString::fromUtf8(c.name)) << c.sender;
    }
    NativeContactIdentityResult matched{
        ContactIdentityKind::email, QStringLiteral("ana@example.com"), QStringLiteral("matched"),
        NativeContactIdentityContact{{}, QStringLiteral("c1"), QStringLiteral("Ana (saved)")}};
    // Both decoys are copies of the match, so they carry the contact "Ana (saved)" too. A lookup
    // that skipped the kind or the status would give Ben or Carla that name.
    NativeContactIdentityResult phone = matched;
    phone.kind = ContactIdentityKind::phone;
    phone.value = QStringLiteral("ben@example.com");
    NativeContactIdentityResult unmatched = matched;
    unmatched.value = QStringLiteral("carla@example.org");
    unmatched.status = QStringLiteral("unmatched");
    // The entries to pass over come first, so the lookup cannot stop at the first one.
    const std::vector<NativeContactIdentityResult> identities{phone, unmatched, matched};
    EXPECT_EQ(identityLabel(QStringLiteral("Ana Lima <ana@example.com>"), identities), QStringLiteral("Ana (saved)"));
    // The address is compared with its case: ANA@ does not find ana@, and the name in the mail is
    // used.
    EXPECT_EQ(identityLabel(QStringLiteral("Ana Lima <ANA@example.com>"), identities), QStringLiteral("Ana Lima"));
    EXPECT_EQ(identityLabel(QStringLiteral("Ben <ben@example.com>"), identities), QStringLiteral("Ben"));
    EXPECT_EQ(identityLabel(QStringLiteral("Carla <carla@example.org>"), identities), QStringLiteral("Carla"));
    // Fractions of a second and a zone offset both parse; a blank in place of the T, with no zone,
    // does not.
    EXPECT_TRUE(date(QStringLiteral("2026-01-02T03:04:05.250Z")));
    EXPECT_TRUE(date(QStringLiteral("2026-01-02T03:04:05+01:00")));
    EXPECT_FALSE(date(QStringLiteral("2026-01-02 03:04")));
    EXPECT_FALSE(date(std::nullopt));
}

TEST(MailboxMessage, TheBodyIsTheTextElseTheStrippedTextNeverHTML)
{
    AssistantEmailMessage m;
    EXPECT_EQ(m.bodyText(), QStringLiteral("No text content."));
    m.stripped_text = QStringLiteral("stripped");
    EXPECT_EQ(m.bodyText(), QStringLiteral("stripped"));
    // Presence decides, not content: a text that is there but empty still wins over the stripped
    // one. Qt compares an empty and a null QString as equal, so the check below holds for either.
    m.text = QString(QStringLiteral(""));
    EXPECT_EQ(m.bodyText(), QString());
}

TEST(MailboxFiles, OnlyPlainHttpsLinksWithAHostAndNoCredentialsAreFetched)
{
    // The capital HTTPS row needs a look at the link as written, since QUrl lowers the scheme
    // while parsing. The row with a bare @ is refused although its user name is empty. A port, a
    // query and a numeric host are accepted.
    const struct {
        const char* link;
        bool fetched;
    } cases[] = {
        {"https://files.example.net/a/b.pdf?sig=1", true},
        {"https://127.0.0.1:8443/files/0/a1", true},
        {"http://files.example.net/a.pdf", false},
        {"HTTPS://files.example.net/a.pdf", false},
        {"https://user@files.example.net/a.pdf", false},
        {"https://:secret@files.example.net/a.pdf", false},
        {"https://@files.example.net/a.pdf", false},
        {"https:///no-host", false},
        {"ftp://files.example.net/a", false},
        {"not a link", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AssistantEmailFiles::validatedDownloadURL(QString::fromUtf8(c.link)).has_value(), c.fetched)
            << c.link;
}

TEST(MailboxFiles, StagedNamesStayInTheirFolderAndTellTheirKind)
{
    // The name is cut to its last path component first, then gets an extension if its own does not
    // tell the kind. So ../../.bashrc becomes .bashrc and then .bashrc.txt, and notes.md gains
    // .txt even without a type. A name holding a NUL is replaced as a whole, yet its type still
    // adds .txt.
    const struct {
        std::optional<QString> name;
        std::optional<QString> type;
        QString staged;
    } cases[] = {
        {QStringLiteral("../../.bashrc"), QStringLiteral("text/plain"), QStringLiteral(".bashrc.txt")},
        {QString(), std::nullopt, QStringLiteral("Attachment")},
        {std::nullopt, QStringLiteral("image/jpeg"), QStringLiteral("Attachment.jpg")},
        {QStringLiteral("scan"), std::nullopt, QStringLiteral("scan")},
        {QStringLiteral("scan"), QStringLiteral("image/webp"), QStringLiteral("scan.webp")},
        {QStringLiteral("doc"), QStringLiteral("application/pdf"), QStringLiteral("doc.pdf")},
        {QStringLiteral("con"), QStringLiteral("application/octet-stream"), QStringLiteral("con")},
        {QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b.txt"), QStringLiteral("text/plain"),
         QStringLiteral("Attachment.txt")},
        {QStringLiteral("notes.md"), std::nullopt, QStringLiteral("notes.md.txt")},
        {QStringLiteral("NOTES.TXT"), std::nullopt, QStringLiteral("NOTES.TXT")},
        {QStringLiteral("dir/"), std::nullopt, QStringLiteral("dir")},
        {QStringLiteral(".."), std::nullopt, QStringLiteral("Attachment")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AssistantEmailFiles::stagedName(attachment(c.name, c.type)), c.staged)
            << c.name.value_or("-").toStdString();
    // A name longer than the system takes is cut, its extension kept.
    const QString cut = AssistantEmailFiles::stagedName(attachment(QString(300, u'é') + QStringLiteral(".pdf")));
    // The limit counts UTF-8 bytes: 300 é take 600 of them. The cut has to fall between
    // characters, or the ending checked next would hold a broken one.
    EXPECT_LE(cut.toUtf8().size(), AssistantEmailFiles::maxNameBytes);
    EXPECT_TRUE(cut.endsWith(QStringLiteral("é.pdf")));
    EXPECT_EQ(AssistantEmailFiles::safeFilename(u"/"), QStringLiteral("Attachment"));
}

TEST(MailboxFiles, FilesAreStagedPrivatelyInFoldersOfTheirOwn)
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("email-reader"));
    // Both names come down to r.pdf, so differing paths mean that the second save got a folder of
    // its own and did not overwrite the first.
    const QString first =
        AssistantEmailFiles::saveTemporaryFile("%PDF-1.4", attachment(QStringLiteral("../../r.pdf")), folder);
    const QString second =
        AssistantEmailFiles::saveTemporaryFile("%PDF-1.5", attachment(QStringLiteral("r.pdf")), folder);
    EXPECT_NE(first, second);
    EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("r.pdf"));
    EXPECT_TRUE(QFileInfo(first).absolutePath().startsWith(QDir(folder).absolutePath()));
    // Masking with the group and other bits must leave nothing; the owner's bits are not checked
    // here.
    EXPECT_EQ(QFile(first).permissions()
                  & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    EXPECT_EQ(QFile(folder).permissions() & (QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup),
              QFile::Permissions());
    QFile written(second);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "%PDF-1.5");

    // True stands for a refusal with invalidURL. Another APIError gives false, and an exception of
    // a different type would escape and fail the test.
    const auto refused = [&](const QByteArray& bytes) {
        try {
            AssistantEmailFiles::saveTemporaryFile(bytes, attachment(QStringLiteral("n.txt")), folder);
        } catch (const APIError& error) {
            return error == APIError::invalidURL();
        }
        return false;
    };
    EXPECT_TRUE(refused(QByteArray(1024 * 1024 + 1, 'a')));
    EXPECT_TRUE(refused("bad \xff utf-8"));
    // The length is passed because the literal holds a NUL; without it the array would end after
    // "nul" and be valid text.
    EXPECT_TRUE(refused(QByteArray("nul\0inside", 10)));
    // The limit for text is inclusive: 1048576 bytes pass, and the 1048577 above do not.
    EXPECT_FALSE(refused(QByteArray(1024 * 1024, 'a')));
}

} // namespace
} // namespace tessary::test
