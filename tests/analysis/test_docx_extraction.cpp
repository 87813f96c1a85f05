#include "analysis/text/docx_extraction.h"
#include "analysis/text/text_processing_cancel.h"
#include "base/zip_archive.h"
#include "support/test_support.h"

#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTextCodec>
#include <QtTest>

#include <minizip/zip.h>
#include <zlib.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <thread>
#include <unistd.h>

using namespace veldran;
using namespace veldran::text_processing;

namespace {

const QByteArray W_NS = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
const QByteArray MC_NS = "http://schemas.openxmlformats.org/markup-compatibility/2006";

// A transitional document.xml around the given body content.
QByteArray document(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<w:document xmlns:w=\"" + W_NS +
           "\" xmlns:mc=\"" + MC_NS + "\"><w:body>" + body + "</w:body></w:document>";
}

QByteArray paragraph(const QByteArray &runs) { return "<w:p><w:r>" + runs + "</w:r></w:p>"; }

// How a call ended: its blocks joined by " | " with tabs and line feeds made visible, or
// "error: <message>" for our invalid-argument error.
QString outcome(const std::function<QStringList()> &call)
{
    try {
        QStringList blocks = call();
        for (QString &block : blocks) {
            block.replace(QLatin1Char('\t'), QStringLiteral("<TAB>"))
                .replace(QLatin1Char('\n'), QStringLiteral("<LF>"))
                .replace(QLatin1Char('\r'), QStringLiteral("<CR>"));
        }
        return QStringLiteral("[") + blocks.join(QStringLiteral(" | ")) + QStringLiteral("]");
    } catch (const InvalidArgumentError &error) {
        return QStringLiteral("error: ") + QString::fromUtf8(error.what());
    }
}

uLong crc_of(const QByteArray &data)
{
    return crc32(0, reinterpret_cast<const Bytef *>(data.constData()), static_cast<uInt>(data.size()));
}

}  // namespace

class DocxExtractionTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    int counter = 0;

    QString docx(const std::map<QString, QByteArray> &members)
    {
        const QString path = dir.filePath(QStringLiteral("doc%1.docx").arg(++counter));
        ZipWriter writer(path);
        writer.add_entry(QStringLiteral("[Content_Types].xml"), QByteArray("<Types/>"));
        for (const auto &member : members) {
            writer.add_entry(member.first, member.second);
        }
        writer.close();
        return path;
    }
    QString docx_with_body(const QByteArray &body)
    {
        return docx({{QStringLiteral("word/document.xml"), document(body)}});
    }

    // A member stored with the given deflated bytes, size and CRC, as a damaged or hostile
    // archive would hold it.
    QString docx_raw_member(const QByteArray &deflated, ZPOS64_T declared_size, uLong declared_crc)
    {
        const QString path = dir.filePath(QStringLiteral("raw%1.docx").arg(++counter));
        zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
        zip_fileinfo info{};
        zipOpenNewFileInZip2(zip, "word/document.xml", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 1);
        zipWriteInFileInZip(zip, deflated.constData(), static_cast<unsigned>(deflated.size()));
        zipCloseFileInZipRaw64(zip, declared_size, declared_crc);
        zipClose(zip, nullptr);
        return path;
    }

    static QByteArray raw_deflate_zeros(qint64 size)
    {
        z_stream stream{};
        deflateInit2(&stream, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        const QByteArray zeros(1 << 20, '\0');
        QByteArray out;
        char buffer[1 << 16];
        qint64 left = size;
        int flush = Z_NO_FLUSH;
        do {
            const qint64 n = std::min<qint64>(left, zeros.size());
            left -= n;
            flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
            stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
            stream.avail_in = static_cast<uInt>(n);
            do {
                stream.next_out = reinterpret_cast<Bytef *>(buffer);
                stream.avail_out = sizeof buffer;
                deflate(&stream, flush);
                out.append(buffer, static_cast<int>(sizeof buffer - stream.avail_out));
            } while (stream.avail_out == 0);
        } while (flush != Z_FINISH);
        deflateEnd(&stream);
        return out;
    }

private slots:
    void reads_word_processor_documents_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("expected");
        // The tab stops of "name<TAB>value" are not text; the trailing break leaves an empty block.
        QTest::newRow("paragraphs") << "paragraphs.docx"
                                    << "[[A] Hello world |  | Speaker A | next line | A<TAB>B | name<TAB>value | "
                                       "two  spaces  | ends with a break | ]";
        QTest::newRow("table") << "table.docx"
                               << "[before | r1c1 | r1c2 | r2c1 | r2c2 | after]";
        // The text box is read once, as a block of its own after its host paragraph.
        QTest::newRow("text box") << "textbox.docx"
                                  << "[Host text continues | Boxed words | last]";
        QTest::newRow("tracked changes") << "tracked.docx"
                                         << "[We really went home.]";
    }
    void reads_word_processor_documents()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, expected);
        const QString path = test::fixture_path(QStringLiteral("docx/") + fixture);
        QVERIFY(QFile::exists(path));
        QCOMPARE(outcome([&] { return extract_docx_blocks(path); }), expected);
        // The editor takes the blocks joined, without making each a string.
        QCOMPARE(read_docx_blocks(path).joined(QLatin1Char('\n')), extract_docx_blocks(path).join(QLatin1Char('\n')));
    }

    void element_rules_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");

        QTest::newRow("runs join") << paragraph("<w:t>Hello</w:t></w:r><w:r><w:t xml:space=\"preserve\"> world</w:t>")
                                   << "[Hello world]";
        QTest::newRow("line break") << paragraph("<w:t>Speaker A</w:t><w:br/><w:t>next line</w:t>")
                                    << "[Speaker A | next line]";
        QTest::newRow("carriage return") << paragraph("<w:t>Speaker A</w:t><w:cr/><w:t>next line</w:t>")
                                         << "[Speaker A | next line]";
        QTest::newRow("trailing break") << paragraph("<w:t>end</w:t><w:br/>") << "[end | ]";
        QTest::newRow("empty paragraph between")
            << QByteArray(paragraph("<w:t>a</w:t>") + "<w:p/>" + paragraph("<w:t>b</w:t>")) << "[a |  | b]";
        QTest::newRow("tab") << paragraph("<w:t>A</w:t><w:tab/><w:t>B</w:t>") << "[A<TAB>B]";
        QTest::newRow("spaces kept") << paragraph("<w:t xml:space=\"preserve\">  two  spaces  </w:t>")
                                     << "[  two  spaces  ]";
        QTest::newRow("page break splits, rendered marker does not")
            << paragraph(
                   "<w:t>one</w:t><w:lastRenderedPageBreak/><w:t>two</w:t><w:br w:type=\"page\"/><w:t>three</w:t>")
            << "[onetwo | three]";
        QTest::newRow("table of two rows")
            << QByteArray("<w:tbl><w:tr><w:tc><w:p><w:r><w:t>a</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>b</w:t>"
                          "</w:r></w:p></w:tc></w:tr><w:tr><w:tc><w:p><w:r><w:t>c</w:t></w:r></w:p></w:tc><w:tc><w:p>"
                          "<w:r><w:t>d</w:t></w:r></w:p></w:tc></w:tr></w:tbl>")
            << "[a | b | c | d]";
        QTest::newRow("insertion kept, deletion dropped")
            << QByteArray("<w:p><w:r><w:t xml:space=\"preserve\">We </w:t></w:r><w:ins><w:r><w:t>really "
                          "</w:t></w:r></w:ins><w:del><w:r><w:delText>never </w:delText></w:r></w:del><w:r><w:t>went"
                          "</w:t></w:r></w:p>")
            << "[We really went]";
        // A deleted tab or break is no more part of the text than deleted characters are.
        QTest::newRow("deleted tab and break dropped")
            << QByteArray("<w:p><w:r><w:t>a</w:t></w:r><w:del w:id=\"1\"><w:r><w:tab/><w:br/><w:delText>x"
                          "</w:delText><w:cr/></w:r></w:del><w:r><w:t>b</w:t></w:r></w:p>")
            << "[ab]";
        // Moved text is read once, at the place it was moved to.
        QTest::newRow("moved words read where they went")
            << QByteArray("<w:p><w:moveFromRangeStart w:id=\"1\" w:name=\"move1\"/><w:moveFrom w:id=\"2\"><w:r>"
                          "<w:t xml:space=\"preserve\">home </w:t></w:r></w:moveFrom><w:moveFromRangeEnd w:id=\"1\"/>"
                          "<w:r><w:t>we went</w:t></w:r><w:moveToRangeStart w:id=\"3\" w:name=\"move1\"/><w:moveTo "
                          "w:id=\"4\"><w:r><w:t xml:space=\"preserve\"> home</w:t></w:r></w:moveTo><w:moveToRangeEnd "
                          "w:id=\"3\"/></w:p>")
            << "[we went home]";
        QTest::newRow("moved paragraph leaves an empty block")
            << QByteArray("<w:p><w:pPr><w:rPr><w:moveFrom w:id=\"1\"/></w:rPr></w:pPr><w:moveFrom w:id=\"2\"><w:r>"
                          "<w:t>[B] later</w:t><w:br/><w:t>turn</w:t></w:r></w:moveFrom></w:p>" +
                          paragraph("<w:t>[A] first</w:t>") +
                          "<w:p><w:pPr><w:rPr><w:moveTo w:id=\"3\"/></w:rPr></w:pPr><w:moveTo w:id=\"4\"><w:r>"
                          "<w:t>[B] later</w:t><w:br/><w:t>turn</w:t></w:r></w:moveTo></w:p>")
            << "[ | [A] first | [B] later | turn]";
        QTest::newRow("hyperlink, field and content control")
            << QByteArray("<w:p><w:hyperlink><w:r><w:t>link</w:t></w:r></w:hyperlink><w:r><w:instrText> PAGE "
                          "</w:instrText></w:r><w:fldSimple><w:r><w:t>7</w:t></w:r></w:fldSimple><w:sdt><w:sdtContent>"
                          "<w:r><w:t>sdt</w:t></w:r></w:sdtContent></w:sdt></w:p>")
            << "[link7sdt]";
        QTest::newRow("characters stored as elements are dropped")
            << paragraph("<w:t>well</w:t><w:noBreakHyphen/><w:t>known</w:t><w:sym w:char=\"F04A\"/><w:ptab/>")
            << "[wellknown]";
        // A line end inside a run breaks the block as w:br does, so that no line holds one.
        QTest::newRow("references resolved, line ends normalised and breaking")
            << paragraph("<w:t>a &amp; b &#x41;&#66; <![CDATA[<c>]]>\r\nd\re</w:t>") << "[a & b AB <c> | d | e]";
        QTest::newRow("line end references break, a lone carriage return stays")
            << paragraph("<w:t>[P1] three&#13;&#10;four&#10;</w:t></w:r><w:r><w:t>five&#13;six</w:t>")
            << "[[P1] three<CR> | four | five<CR>six]";
        QTest::newRow("no paragraph") << QByteArray("<w:sectPr/>") << "[]";
        QTest::newRow("text outside paragraphs is ignored") << QByteArray("<w:r><w:t>stray</w:t></w:r>") << "[]";
        QTest::newRow("other namespaces are ignored")
            << QByteArray("<w:p><w:r><w:t>x</w:t></w:r><m:oMath xmlns:m=\"http://schemas.openxmlformats.org/"
                          "officeDocument/2006/math\"><m:r><m:t>y</m:t></m:r></m:oMath></w:p>")
            << "[x]";
        QTest::newRow("tab stops of paragraph properties are not text")
            << QByteArray("<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/><w:tab w:val=\"left\" "
                          "w:pos=\"1440\"/></w:tabs></w:pPr><w:r><w:t>a</w:t><w:tab/><w:t>b</w:t></w:r></w:p>")
            << "[a<TAB>b]";
        // A text box with a break in it, stored as a preferred rendering and a fallback copy.
        QTest::newRow("nested text box read once")
            << QByteArray("<w:p><w:r><w:t>host</w:t></w:r><w:r><mc:AlternateContent><mc:Choice Requires=\"wps\">"
                          "<w:drawing><w:txbxContent><w:p><w:r><w:t>box1</w:t><w:br/><w:t>box2</w:t></w:r></w:p>"
                          "</w:txbxContent></w:drawing></mc:Choice><mc:Fallback><w:pict><w:txbxContent><w:p><w:r>"
                          "<w:t>box1</w:t><w:br/><w:t>box2</w:t></w:r></w:p></w:txbxContent></w:pict></mc:Fallback>"
                          "</mc:AlternateContent></w:r><w:r><w:t> after</w:t></w:r></w:p>" +
                          paragraph("<w:t>next</w:t>"))
            << "[host after | box1 | box2 | next]";
        // Blocks ended before a text box, around it and after it keep the order of their
        // paragraphs, however the text box interrupts its host's blocks.
        const auto text_box = [](const QByteArray &name) {
            return "<w:drawing><w:txbxContent><w:p><w:r><w:t>" + name + "1</w:t><w:br/><w:t>" + name +
                   "2</w:t></w:r></w:p></w:txbxContent></w:drawing>";
        };
        QTest::newRow("host blocks around two text boxes")
            << paragraph("<w:t>p1</w:t>") +
                   paragraph("<w:t>h1</w:t><w:br/><w:t>h2</w:t>" + text_box("b") + "<w:t>h3</w:t><w:br/><w:t>h4</w:t>" +
                             text_box("c") + "<w:t>h5</w:t>") +
                   paragraph("<w:t>p3</w:t>")
            << "[p1 | h1 | h2h3 | h4h5 | b1 | b2 | c1 | c2 | p3]";
        // Empty blocks before the first character are held apart from the rest.
        QTest::newRow("empty blocks before any text, a text box's among them")
            << QByteArray("<w:p/><w:p><w:r><w:br/><w:drawing><w:txbxContent><w:p><w:r><w:br/><w:t>b</w:t></w:r></w:p>"
                          "</w:txbxContent></w:drawing><w:t>h</w:t></w:r></w:p>")
            << "[ |  | h |  | b]";
        QTest::newRow("fallback read when the preferred rendering holds no text")
            << QByteArray("<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"w14\"><w:drawing/></mc:Choice>"
                          "<mc:Fallback><w:t>fallback</w:t></mc:Fallback></mc:AlternateContent></w:r></w:p>")
            << "[fallback]";
        QTest::newRow("of several choices the first with text is read")
            << QByteArray("<w:p><w:r><w:t>host </w:t><mc:AlternateContent><mc:Choice Requires=\"w14\"><w:drawing/>"
                          "</mc:Choice><mc:Choice Requires=\"wps\"><w:t>ALPHA</w:t></mc:Choice><mc:Choice "
                          "Requires=\"wpc\"><w:t>BETA</w:t></mc:Choice><mc:Fallback><w:t>GAMMA</w:t></mc:Fallback>"
                          "</mc:AlternateContent><w:t> one</w:t></w:r></w:p>")
            << "[host ALPHA one]";
    }
    void element_rules()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        const QString path = docx_with_body(body);
        QCOMPARE(outcome([&] { return extract_docx_blocks(path); }), expected);
    }

    void namespaces_match_by_name_not_prefix()
    {
        const QByteArray other_prefix = "<x:document xmlns:x=\"" + W_NS +
                                        "\"><x:body><x:p><x:r><x:t>a</x:t><x:br/><x:t>b</x:t></x:r></x:p>"
                                        "</x:body></x:document>";
        QCOMPARE(outcome([&] {
                     return extract_docx_blocks(docx({{"word/document.xml", other_prefix}}));
                 }),
                 QStringLiteral("[a | b]"));
        const QByteArray default_namespace =
            "<document xmlns=\"" + W_NS + "\"><body><p><r><t>c</t></r></p></body></document>";
        QCOMPARE(outcome([&] {
                     return extract_docx_blocks(docx({{"word/document.xml", default_namespace}}));
                 }),
                 QStringLiteral("[c]"));
        const QByteArray strict =
            "<w:document xmlns:w=\"http://purl.oclc.org/ooxml/wordprocessingml/main\"><w:body><w:p><w:r><w:t>s"
            "</w:t></w:r></w:p></w:body></w:document>";
        QCOMPARE(outcome([&] {
                     return extract_docx_blocks(docx({{"word/document.xml", strict}}));
                 }),
                 QStringLiteral("[]"));
    }

    void encoding_follows_the_declaration_data()
    {
        QTest::addColumn<QByteArray>("codec");
        QTest::addColumn<QByteArray>("mark");
        QTest::addColumn<QString>("text");
        const QString mixed = QStringLiteral("na\u00efve \U0001F600 \u00e9t\u00e9");
        QTest::newRow("UTF-16LE with its mark") << QByteArray("UTF-16LE") << QByteArray("\xff\xfe") << mixed;
        QTest::newRow("UTF-16BE with its mark") << QByteArray("UTF-16BE") << QByteArray("\xfe\xff") << mixed;
        QTest::newRow("UTF-8 with a mark") << QByteArray("UTF-8") << QByteArray("\xef\xbb\xbf") << mixed;
        QTest::newRow("Latin-1 declared")
            << QByteArray("ISO-8859-1") << QByteArray() << QStringLiteral("caf\u00e9 \u00bd");
        // Far longer than any read-ahead buffer, so multi-byte characters straddle its edges.
        QTest::newRow("long UTF-8") << QByteArray("UTF-8") << QByteArray() << mixed.repeated(20000);
    }
    void encoding_follows_the_declaration()
    {
        QFETCH(QByteArray, codec);
        QFETCH(QByteArray, mark);
        QFETCH(QString, text);
        const QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?><w:document xmlns:w=\"")
                                .arg(QString::fromLatin1(codec.startsWith("UTF-16") ? QByteArray("UTF-16") : codec)) +
                            QString::fromLatin1(W_NS) + QStringLiteral("\"><w:body><w:p><w:r><w:t>") + text +
                            QStringLiteral("</w:t></w:r></w:p></w:body></w:document>");
        // The codec writes no mark of its own: the row's is the document's only one.
        QTextCodec::ConverterState no_mark(QTextCodec::IgnoreHeader);
        const QByteArray bytes =
            mark + QTextCodec::codecForName(codec)->fromUnicode(xml.constData(), xml.size(), &no_mark);
        const QString path = docx({{"word/document.xml", bytes}});
        QCOMPARE(extract_docx_blocks(path), QStringList{text});
    }

    void failures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        const QString unreadable = QStringLiteral("error: The Word document could not be read");
        const QString invalid = QStringLiteral("error: The Word document contains invalid document data");
        QTest::newRow("plain text with a .docx name") << "text" << unreadable;
        QTest::newRow("missing file") << "missing" << unreadable;
        QTest::newRow("folder") << "folder" << unreadable;
        QTest::newRow("member missing") << "no-member" << unreadable;
        QTest::newRow("member name in the wrong case") << "wrong-case" << unreadable;
        QTest::newRow("CRC mismatch") << "crc" << unreadable;
        QTest::newRow("DTD") << "dtd" << invalid;
        QTest::newRow("external entity") << "external-entity" << invalid;
        QTest::newRow("truncated XML") << "truncated" << invalid;
        QTest::newRow("undeclared entity") << "undeclared-entity" << invalid;
        QTest::newRow("unbound prefix") << "unbound-prefix" << invalid;
        QTest::newRow("empty member") << "empty" << invalid;
    }
    // Where XML draws the line, whatever the reader underneath would let through.
    void well_formedness_at_the_edges_data()
    {
        QTest::addColumn<QByteArray>("member");
        QTest::addColumn<QString>("expected");
        const QString invalid = QStringLiteral("error: The Word document contains invalid document data");
        const QByteArray root =
            "<w:document xmlns:w=\"" + W_NS + "\"><w:body>" + paragraph("<w:t>x</w:t>") + "</w:body></w:document>";
        const auto declared = [&](const QByteArray &declaration) { return declaration + root; };
        const auto changed = [&](const QByteArray &from, const QByteArray &to) {
            return QByteArray(root).replace(from, to);
        };
        QTest::newRow("declaration spaced and quoted every way allowed")
            << declared("<?xml  version = '1.0'\tencoding=\"utf-8\"\nstandalone = 'no' ?>") << "[x]";
        QTest::newRow("standalone right after the encoding")
            << declared("<?xml version=\"1.0\" encoding=\"UTF-8\"standalone=\"yes\"?>") << invalid;
        QTest::newRow("no digit after the version's point") << declared("<?xml version=\"1.\"?>") << invalid;
        QTest::newRow("a later 1.x version read as 1.0") << declared("<?xml version=\"1.1\"?>") << "[x]";
        QTest::newRow("an unknown pseudo-attribute") << declared("<?xml version=\"1.0\" mode=\"x\"?>") << invalid;
        QTest::newRow("an instruction named like the declaration")
            << declared("<?xml-stylesheet href=\"a\"?>") << "[x]";
        QTest::newRow("a NUL character after the root element") << root + QByteArray("\0<junk/>", 8) << invalid;
        QTest::newRow("a NUL character in the text") << changed("<w:t>x", QByteArray("<w:t>x\0", 8)) << invalid;
        QTest::newRow("a second byte-order mark")
            << "\xef\xbb\xbf\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + root << invalid;
        QTest::newRow("a UTF-16 mark against a declared Latin-1")
            << "\xff\xfe" +
                   QTextCodec::codecForName("UTF-16LE")
                       ->fromUnicode(QString::fromLatin1("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + root))
                       .mid(2)
            << invalid;
        QTest::newRow("a namespace declared twice on one element")
            << changed("<w:body>", "<w:body xmlns:a=\"urn:a\" xmlns:a=\"urn:b\">") << invalid;
        // Namespaces in XML asks for a URI there, but leaves it to the application to check.
        QTest::newRow("a namespace name that is no URI")
            << changed("<w:body>", "<w:body xmlns:a=\"not a uri\">") << "[x]";
        QTest::newRow("a local name that is no name") << changed("<w:body>", "<w:body w:-a=\"1\">") << invalid;
        QTest::newRow("a control character in a name") << changed("<w:body>", "<w:body w:\x07"
                                                                              "a=\"1\">")
                                                       << invalid;
    }
    void well_formedness_at_the_edges()
    {
        QFETCH(QByteArray, member);
        QFETCH(QString, expected);
        QCOMPARE(outcome([&] { return extract_docx_blocks(docx({{"word/document.xml", member}})); }), expected);
    }

    void failures()
    {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        const QByteArray good = document(paragraph("<w:t>text</w:t>"));
        QString path;
        if (kind == "text") {
            path = dir.filePath(QStringLiteral("plain.docx"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[A] this is a plain transcript\n");
        } else if (kind == "missing") {
            path = dir.filePath(QStringLiteral("absent.docx"));
        } else if (kind == "folder") {
            path = dir.path();
        } else if (kind == "no-member") {
            path = docx({{"word/other.xml", good}});
        } else if (kind == "wrong-case") {
            path = docx({{"Word/document.xml", good}});
        } else if (kind == "crc") {
            QByteArray deflated;
            {
                z_stream stream{};
                deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
                deflated.resize(static_cast<int>(deflateBound(&stream, static_cast<uLong>(good.size()))));
                stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(good.constData()));
                stream.avail_in = static_cast<uInt>(good.size());
                stream.next_out = reinterpret_cast<Bytef *>(deflated.data());
                stream.avail_out = static_cast<uInt>(deflated.size());
                deflate(&stream, Z_FINISH);
                deflated.resize(static_cast<int>(stream.total_out));
                deflateEnd(&stream);
            }
            path = docx_raw_member(deflated, static_cast<ZPOS64_T>(good.size()), crc_of(good) ^ 0x10);
        } else if (kind == "dtd") {
            path = docx({{"word/document.xml", "<?xml version=\"1.0\"?><!DOCTYPE w:document [<!ENTITY x \"boom\">]>" +
                                                   document(paragraph("<w:t>&x;</w:t>")).mid(21)}});
        } else if (kind == "external-entity") {
            path = docx({{"word/document.xml",
                          "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY ext SYSTEM \"file:///etc/passwd\">]>"
                          "<w:document xmlns:w=\"" +
                              W_NS +
                              "\"><w:body><w:p><w:r><w:t>&ext;</w:t></w:r></w:p>"
                              "</w:body></w:document>"}});
        } else if (kind == "truncated") {
            path = docx({{"word/document.xml", good.left(good.indexOf("<w:t>") + 3)}});
        } else if (kind == "undeclared-entity") {
            path = docx_with_body(paragraph("<w:t>&nbsp;</w:t>"));
        } else if (kind == "unbound-prefix") {
            path = docx_with_body(paragraph("<q:t>x</q:t>"));
        } else {
            path = docx({{"word/document.xml", QByteArray()}});
        }
        QCOMPARE(outcome([&] { return extract_docx_blocks(path); }), expected);
    }

    // Bytes the declared encoding cannot decode are reported outside the parse's own
    // context, which libxml2 prints unless told otherwise; and imports read several
    // documents at once, each of which must keep its failures to itself.
    void failures_stay_with_their_parse()
    {
        const QString invalid = QStringLiteral("error: The Word document contains invalid document data");
        const std::vector<std::pair<QString, QString>> cases{
            {docx({{"word/document.xml", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><w:document xmlns:w=\"" + W_NS +
                                             "\"><w:body><w:p><w:r><w:t>\x81\x20\x82</w:t></w:r></w:p></w:body>"
                                             "</w:document>"}}),
             invalid},
            {docx_with_body(paragraph("<q:t>x</q:t>")), invalid},
            {docx_with_body(paragraph("<w:t>text</w:t>")), QStringLiteral("[text]")},
        };
        QTemporaryFile capture;
        QVERIFY(capture.open());
        std::fflush(stderr);
        const int standard_error = dup(2);
        dup2(capture.handle(), 2);
        std::atomic<int> wrong{0};
        std::vector<std::thread> threads;
        for (int thread = 0; thread < 4; ++thread) {
            threads.emplace_back([&, thread] {
                for (int round = 0; round < 100; ++round) {
                    const auto &[path, expected] = cases[static_cast<size_t>(thread + round) % cases.size()];
                    if (outcome([&] { return extract_docx_blocks(path); }) != expected) {
                        ++wrong;
                    }
                }
            });
        }
        for (std::thread &thread : threads) {
            thread.join();
        }
        std::fflush(stderr);
        dup2(standard_error, 2);
        close(standard_error);
        QCOMPARE(wrong.load(), 0);
        QVERIFY(capture.seek(0));  // the writes moved the offset the file shares with its duplicate
        QCOMPARE(capture.readAll(), QByteArray());
    }

    void failures_carry_their_cause()
    {
        const QString path = docx({{"Word/document.xml", document("<w:p/>")}});
        try {
            extract_docx_blocks(path);
            QFAIL("no error");
        } catch (const InvalidArgumentError &error) {
            QCOMPARE(QString::fromUtf8(error.type_name()), QStringLiteral("ValueError"));
            QVERIFY(dynamic_cast<const ValueError *>(&error) != nullptr);
            bool cause_seen = false;
            try {
                std::rethrow_if_nested(error);
            } catch (const ZipMemberNotFoundError &) {
                cause_seen = true;
            }
            QVERIFY(cause_seen);
        }
    }

    void damaged_compressed_data_is_its_own_failure()
    {
        const QString path = docx_raw_member(QByteArray(100, '\xff'), 500, 0);
        QVERIFY_EXCEPTION_THROWN(extract_docx_blocks(path), ZipDataError);
    }

    void oversized_member_is_refused()
    {
        const QByteArray body = document(paragraph("<w:t>small</w:t>"));
        const QString path = docx({{"word/document.xml", body}});
        const auto no_poll = [] {};
        const auto size = static_cast<uint64_t>(body.size());
        QCOMPARE(detail::extract_docx_blocks(path, no_poll, size), QStringList{"small"});
        QVERIFY(outcome([&] {
                    return detail::extract_docx_blocks(path, no_poll, size - 1);
                }).startsWith(QStringLiteral("error: The Word document is too large to import")));
    }

    void deflate_bomb_over_the_real_cap_is_refused()
    {
        // 256 MiB + 1 zero bytes deflate to a few hundred kilobytes.
        const qint64 size = qint64(DOCX_MEMBER_SIZE_LIMIT) + 1;
        const QByteArray bomb = raw_deflate_zeros(size);
        QVERIFY(bomb.size() < 2 * 1024 * 1024);
        const QString honest = docx_raw_member(bomb, static_cast<ZPOS64_T>(size), 0);
        QCOMPARE(outcome([&] { return extract_docx_blocks(honest); }),
                 QStringLiteral("error: The Word document is too large to import: its content is larger than 256 MB "
                                "when unpacked"));
        // A directory that understates the size never lets more than it declares out.
        const QString lying = docx_raw_member(bomb, 4096, 0);
        QCOMPARE(outcome([&] { return extract_docx_blocks(lying); }),
                 QStringLiteral("error: The Word document could not be read"));
    }

    void cancel_polls()
    {
        QByteArray body;
        for (int i = 0; i < 200; ++i) {
            body += paragraph("<w:t>p</w:t>");
        }
        const QString path = docx_with_body(body);
        int polls = 0;
        QCOMPARE(detail::extract_docx_blocks(
                     path, [&] { ++polls; }, DOCX_MEMBER_SIZE_LIMIT)
                     .size(),
                 200);
        // Before opening, before parsing, before paragraphs 1, 65, 129 and 193.
        QCOMPARE(polls, 6);

        polls = 0;
        detail::extract_docx_blocks(
            docx_with_body("<w:sectPr/>"), [&] { ++polls; }, DOCX_MEMBER_SIZE_LIMIT);
        QCOMPARE(polls, 2);

        // Parsing runs whole before the first paragraph poll: a broken document reports its
        // data even when the cancel request would be seen at paragraph 1.
        const QString broken = docx({{"word/document.xml", document(body).chopped(5)}});
        polls = 0;
        const auto cancel_at_third = [&] {
            if (++polls == 3) {
                throw TextProcessingCancelled();
            }
        };
        QCOMPARE(outcome([&] { return detail::extract_docx_blocks(broken, cancel_at_third, DOCX_MEMBER_SIZE_LIMIT); }),
                 QStringLiteral("error: The Word document contains invalid document data"));
        polls = 0;
        QVERIFY_EXCEPTION_THROWN(detail::extract_docx_blocks(path, cancel_at_third, DOCX_MEMBER_SIZE_LIMIT),
                                 TextProcessingCancelled);

        CancelEvent cancel;
        cancel.set();
        QVERIFY_EXCEPTION_THROWN(extract_docx_blocks(dir.filePath(QStringLiteral("missing.docx")), &cancel),
                                 TextProcessingCancelled);
        QVERIFY_EXCEPTION_THROWN(extract_docx_lines(path, 108, &cancel), TextProcessingCancelled);
    }

    void lines_are_wrapped_blocks()
    {
        const QString three = docx_with_body(paragraph("<w:t>a</w:t>") + "<w:p/>" +
                                             paragraph("<w:t xml:space=\"preserve\">  two  spaces  </w:t>"));
        QCOMPARE(extract_docx_lines(three), (QStringList{"a", "", "two  spaces"}));
        const QString long_paragraph = docx_with_body(paragraph("<w:t>" + QByteArray("word ").repeated(30) + "</w:t>"));
        const QStringList lines = extract_docx_lines(long_paragraph);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].size(), 109);
        QCOMPARE(extract_docx_lines(long_paragraph, 20).size(), 8);

        // The target is checked only when a block is wrapped, after the document is read.
        QCOMPARE(extract_docx_lines(docx_with_body("<w:sectPr/>"), 0), QStringList());
        QCOMPARE(outcome([&] { return extract_docx_lines(three, 0); }),
                 QStringLiteral("error: target_characters must be at least 1"));
        QCOMPARE(outcome([&] { return extract_docx_lines(dir.filePath(QStringLiteral("none.docx")), 0); }),
                 QStringLiteral("error: The Word document could not be read"));
    }
};

QTEST_GUILESS_MAIN(DocxExtractionTest)
#include "test_docx_extraction.moc"
