/*
 * Turns a corpus statistics record into a spreadsheet package at the destination path, put in
 * place only once the whole archive has been written. write() drives the export: it sends the
 * fixed XML parts and then the three worksheets through one zip archive into a temporary file, and
 * commits that file last. The fixed parts name the worksheets by path and relationship id, and the
 * worksheets refer to cell formats by their position in the styles part, so these must change
 * together. Progress and cancellation run through the whole export: a cancel request or a failed
 * write throws, and any exit before the commit drops the temporary file.
 */
#include "storage/statistics_workbook_writer.h"

#include "base/atomic_file.h"
#include "base/code_point_text.h"
#include "base/unicode.h"
#include "base/veldran_version.h"
#include "base/zip_archive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>

namespace veldran {

namespace {

// Namespace names are compared as plain text by the programs that open the package, so they must
// stay exactly as the format defines them, "http" included.
constexpr char CONTENT_TYPES_NS[] = "http://schemas.openxmlformats.org/package/2006/content-types";
constexpr char PACKAGE_RELATIONSHIPS_NS[] = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr char CORE_PROPERTIES_NS[] = "http://schemas.openxmlformats.org/package/2006/metadata/core-properties";
constexpr char EXTENDED_PROPERTIES_NS[] = "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties";
constexpr char VARIANT_TYPES_NS[] = "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes";

// The three arguments go into the attributes unescaped, so callers must pass text without quotes,
// ampersands or angle brackets. An id has to be unique only within its own relationships part:
// rId1 is the workbook in the package's part and the first sheet in the workbook's.
std::string relationship(const char *id, const std::string &type, const char *target)
{
    return std::string("<Relationship Id=\"") + id + "\" Type=\"" + type + "\" Target=\"" + target + "\"/>";
}

// Relationship types are the relationships namespace followed by a slash and the kind, so "styles"
// gives a type ending in "/styles". The core properties type does not fit here, because it hangs
// off the package namespace.
std::string office_relationship(const char *kind)
{
    return std::string(StatisticsWorkbookWriter::RELATIONSHIP_NS) + "/" + kind;
}

// The accent as six upper-case hexadecimal digits, or the default accent when the text
// is anything else.
std::string accent_digits(const std::optional<QString> &accent)
{
    // Code points rather than UTF-16 units are counted, so a character beyond U+FFFF counts as one
    // digit, and then fails the range check.
    std::u32string digits = code_points_of(accent.value_or(QStringLiteral("#CC3264")));
    // All leading "#" signs go, not just one. Text made only of them, or empty text, gives npos
    // from the search, which the minimum turns into the full length, so the result is empty and
    // falls to the default.
    digits.erase(0, std::min(digits.find_first_not_of(U'#'), digits.size()));
    digits = unicode::upper(digits);
    // Checked after upper-casing, so "#cc3264" passes as "CC3264", while the short form "#abc" has
    // three digits and gives the default. The result is pasted into the styles XML unescaped,
    // which is why nothing but hexadecimal digits may get through.
    const bool valid = digits.size() == 6 && std::all_of(digits.begin(), digits.end(), [](char32_t c) {
                           return (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'F');
                       });
    if (!valid) {
        return "CC3264";
    }
    // Narrowing each code point to a char loses nothing here, since only ASCII digits and letters
    // are left.
    return std::string(digits.begin(), digits.end());
}

}  // namespace

// A null record is replaced by an empty one, so the other methods can dereference statistics_
// without a check; such an export still has all three sheets, with no item rows.
StatisticsWorkbookWriter::StatisticsWorkbookWriter(QString destination, CorpusStatisticsRecordPtr statistics,
                                                   StatisticsWorkbookMetadata metadata, ProgressCallback progress,
                                                   CancelCallback cancel_requested)
    : destination_(std::move(destination)),
      statistics_(statistics ? std::move(statistics) : std::make_shared<const CorpusStatisticsRecord>()),
      metadata_(std::move(metadata)), progress_(std::move(progress)), cancel_requested_(std::move(cancel_requested))
{
    // One step for the summary sheet and one for each row of the two tables: 3 text files and 2
    // speakers make 6. This has to match the report() calls of the sheet methods.
    total_ = std::max(1, 1 + static_cast<int>(statistics_->texts.size() + statistics_->speakers.size()));
    const QFileInfo target(destination_);
    // The temporary file belongs in the destination's own folder, so that it can replace the
    // destination by a rename within one file system. The UUID is new for each writer.
    temporary_ = target.dir().filePath(temporary_file_name(QStringLiteral("."), target.fileName(),
                                                           QUuid::createUuid().toString(QUuid::Id128),
                                                           QStringLiteral(".exporting")));
}

// Cancellation is an exception, so the destructors on the way out close the archive entry and
// remove the temporary file. Without a callback the export can't be cancelled.
void StatisticsWorkbookWriter::check_cancelled() const
{
    if (cancel_requested_ && cancel_requested_()) {
        throw StatisticsWorkbookExportCancelled();
    }
}

void StatisticsWorkbookWriter::report(const QString &stage, int increment)
{
    // The cap keeps the processed count from passing the total, whatever increments the callers
    // add.
    processed_ = std::min(total_, processed_ + increment);
    if (progress_) {
        progress_(stage, processed_, total_);
    }
}

std::string StatisticsWorkbookWriter::styles_xml() const
{
    const std::string accent = accent_digits(metadata_.accent);
    // numFmtId, fontId, fillId, borderId, flags, alignment.
    struct Format {
        int number_format;
        int font;
        int fill;
        int border;
        const char *flags;
        const char *alignment;
    };
    // The position of a row is the style number the worksheets pass for their cells: 1 is the
    // sheet title, 6 a table header, 7 the wrapped breakdown text, 10 the date. Add new formats at
    // the end, since inserting one shifts every later number. Font, fill and border are in turn
    // zero-based positions in the lists below. Number formats 3 and 10 are built in, a grouped
    // integer and a percentage with two decimals, so a share of 25.34 is stored as 0.2534.
    static const Format formats[] = {
        {0, 0, 0, 0, "", nullptr},
        {0, 1, 2, 0, " applyFont=\"1\" applyFill=\"1\" applyAlignment=\"1\"", "<alignment vertical=\"center\"/>"},
        {0, 2, 3, 0, " applyFont=\"1\" applyFill=\"1\" applyAlignment=\"1\"", "<alignment vertical=\"center\"/>"},
        {0, 3, 4, 1, " applyFont=\"1\" applyFill=\"1\" applyBorder=\"1\"", nullptr},
        {3, 0, 0, 1, " applyNumberFormat=\"1\" applyBorder=\"1\"", nullptr},
        {10, 0, 0, 1, " applyNumberFormat=\"1\" applyBorder=\"1\"", nullptr},
        {0, 2, 2, 0, " applyFont=\"1\" applyFill=\"1\" applyAlignment=\"1\"", "<alignment vertical=\"center\"/>"},
        {0, 0, 0, 1, " applyBorder=\"1\" applyAlignment=\"1\"", "<alignment wrapText=\"1\" vertical=\"top\"/>"},
        {3, 0, 0, 1, " applyNumberFormat=\"1\" applyBorder=\"1\"", nullptr},
        {10, 0, 0, 1, " applyNumberFormat=\"1\" applyBorder=\"1\"", nullptr},
        {164, 0, 0, 1, " applyNumberFormat=\"1\" applyBorder=\"1\"", nullptr},
        {0, 0, 0, 1, " applyBorder=\"1\"", nullptr},
    };

    // The count attributes are written by hand and must follow the lists: 4 fonts, 5 fills, 2
    // borders and 12 cell formats. The first two fills, none and gray125, are reserved by
    // spreadsheet programs, so the accent fill comes third, as number 2. Colours are ARGB, hence
    // the opaque FF in front of the six accent digits.
    std::vector<std::string> lines{
        std::string("<styleSheet xmlns=\"") + SPREADSHEET_NS + "\">",
        R"(<numFmts count="1"><numFmt numFmtId="164" formatCode="yyyy-mm-dd hh:mm"/></numFmts>)",
        R"(<fonts count="4">)",
        R"(<font><sz val="11"/><name val="Aptos"/><family val="2"/></font>)",
        R"(<font><b/><color rgb="FFFFFFFF"/><sz val="16"/><name val="Aptos Display"/></font>)",
        R"(<font><b/><color rgb="FFFFFFFF"/><sz val="11"/><name val="Aptos"/></font>)",
        R"(<font><b/><color rgb="FF263039"/><sz val="11"/><name val="Aptos"/></font>)",
        R"(</fonts>)",
        R"(<fills count="5"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill><fill><patternFill patternType="solid"><fgColor rgb="FF)" +
            accent +
            R"("/><bgColor indexed="64"/></patternFill></fill><fill><patternFill patternType="solid"><fgColor rgb="FF1F2A44"/><bgColor indexed="64"/></patternFill></fill><fill><patternFill patternType="solid"><fgColor rgb="FFE8EFF7"/><bgColor indexed="64"/></patternFill></fill></fills>)",
        R"(<borders count="2"><border><left/><right/><top/><bottom/><diagonal/></border><border><left/><right/><top/><bottom style="thin"><color rgb="FFD7DEE8"/></bottom><diagonal/></border></borders>)",
        R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)",
        R"(<cellXfs count="12">)",
    };
    for (const Format &format : formats) {
        std::string line = "<xf numFmtId=\"" + std::to_string(format.number_format) + "\" fontId=\"" +
                           std::to_string(format.font) + "\" fillId=\"" + std::to_string(format.fill) +
                           "\" borderId=\"" + std::to_string(format.border) + "\" xfId=\"0\"" + format.flags;
        // A format with an alignment needs it as a child element and a closing tag; the others
        // close themselves.
        line += format.alignment ? std::string(">") + format.alignment + "</xf>" : std::string("/>");
        lines.push_back(std::move(line));
    }
    lines.emplace_back(R"(</cellXfs>)");
    lines.emplace_back(R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)");
    lines.emplace_back(R"(</styleSheet>)");

    std::string out = XML_HEADER;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            out += '\n';
        }
        out += lines[i];
    }
    return out;
}

std::vector<std::pair<QString, std::string>> StatisticsWorkbookWriter::package_parts() const
{
    const std::string header = XML_HEADER;
    std::string content_types =
        header + "<Types xmlns=\"" + CONTENT_TYPES_NS + "\">\n" +
        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/>)"
        "\n"
        R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)";
    // Without an override a sheet would count as plain "application/xml", the default for its
    // extension. The names must match the entries that the sheet methods write.
    for (int sheet = 1; sheet <= 3; ++sheet) {
        content_types +=
            "<Override PartName=\"/xl/worksheets/sheet" + std::to_string(sheet) +
            R"(.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)";
    }
    content_types +=
        R"(<Override PartName="/docProps/core.xml" ContentType="application/vnd.openxmlformats-package.core-properties+xml"/><Override PartName="/docProps/app.xml" ContentType="application/vnd.openxmlformats-officedocument.extended-properties+xml"/></Types>)";

    // Targets are relative to the folder of the part that owns the relationships, here the package
    // root, so the workbook needs its "xl/" prefix. In the workbook's own relationships the sheets
    // are just "worksheets/...".
    const std::string package_relationships =
        header + "<Relationships xmlns=\"" + PACKAGE_RELATIONSHIPS_NS + "\">" +
        relationship("rId1", office_relationship("officeDocument"), "xl/workbook.xml") +
        relationship("rId2", std::string(PACKAGE_RELATIONSHIPS_NS) + "/metadata/core-properties", "docProps/core.xml") +
        relationship("rId3", office_relationship("extended-properties"), "docProps/app.xml") + "</Relationships>";

    // Each r:id is looked up in the workbook's relationships below, which is what ties the tab
    // "Speakers" to sheet3.xml. Tab order is the order of the sheet elements.
    const std::string workbook =
        header + "<workbook xmlns=\"" + SPREADSHEET_NS + "\" xmlns:r=\"" + RELATIONSHIP_NS + "\">" +
        R"(<bookViews><workbookView activeTab="0"/></bookViews><sheets><sheet name="Summary" sheetId="1" r:id="rId1"/><sheet name="Text Files" sheetId="2" r:id="rId2"/><sheet name="Speakers" sheetId="3" r:id="rId3"/></sheets><calcPr calcId="191029"/></workbook>)";

    const std::string workbook_relationships =
        header + "<Relationships xmlns=\"" + PACKAGE_RELATIONSHIPS_NS + "\">" +
        relationship("rId1", office_relationship("worksheet"), "worksheets/sheet1.xml") +
        relationship("rId2", office_relationship("worksheet"), "worksheets/sheet2.xml") +
        relationship("rId3", office_relationship("worksheet"), "worksheets/sheet3.xml") +
        relationship("rId4", office_relationship("styles"), "styles.xml") + "</Relationships>";

    // The quoted T and Z are literal characters in the date pattern; the Z is true only because
    // the time is taken in UTC.
    const std::string timestamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'")).toStdString();
    const std::string core =
        header + "<cp:coreProperties xmlns:cp=\"" + CORE_PROPERTIES_NS +
        R"(" xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">)"
        "<dc:creator>VELDRAN</dc:creator><cp:lastModifiedBy>VELDRAN</cp:lastModifiedBy><dc:title>Corpus "
        "Statistics</dc:title><dcterms:created xsi:type=\"dcterms:W3CDTF\">" +
        timestamp + "</dcterms:created><dcterms:modified xsi:type=\"dcterms:W3CDTF\">" + timestamp +
        "</dcterms:modified></cp:coreProperties>";

    const std::string app = header + "<Properties xmlns=\"" + EXTENDED_PROPERTIES_NS + "\" xmlns:vt=\"" +
                            VARIANT_TYPES_NS + "\"><Application>VELDRAN</Application><AppVersion>" + VELDRAN_VERSION +
                            "</AppVersion></Properties>";

    return {
        {QStringLiteral("[Content_Types].xml"), content_types},
        {QStringLiteral("_rels/.rels"), package_relationships},
        {QStringLiteral("xl/workbook.xml"), workbook},
        {QStringLiteral("xl/_rels/workbook.xml.rels"), workbook_relationships},
        {QStringLiteral("xl/styles.xml"), styles_xml()},
        {QStringLiteral("docProps/core.xml"), core},
        {QStringLiteral("docProps/app.xml"), app},
    };
}

QString StatisticsWorkbookWriter::write()
{
    const QFileInfo target(destination_);
    const QString folder = target.absolutePath();
    // mkpath also succeeds when the folder already exists. It has to run before the file writer
    // below, whose temporary file goes into this folder.
    if (!QDir().mkpath(folder)) {
        throw AtomicWriteError("Could not create the folder " + QDir::toNativeSeparators(folder).toStdString());
    }

    check_cancelled();
    // Set once, before any entry is written, because the sheet methods read it too; all entries of
    // an export then carry the same time.
    entry_time_ = QDateTime::currentDateTime();
    AtomicWriteOptions options;
    // Only the file name is handed over, without the folder that temporary_ also holds.
    options.temporary_name = QFileInfo(temporary_).fileName();
    // The temporary file is removed on every way out that does not end in the replace.
    AtomicFileWriter file(destination_, options);
    {
        // The archive goes through the handle the file was created with: by its name, the
        // temporary file in a folder others may write could be a link to another file.
        QFile handle;
        // DontCloseHandle leaves the descriptor to the atomic writer, which still needs it after
        // this block has ended.
        if (!handle.open(file.descriptor(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
            throw AtomicWriteError("Could not write " + QDir::toNativeSeparators(file.temporary_path()).toStdString() +
                                   ": " + handle.errorString().toStdString());
        }
        // Declared after the handle so that it is destroyed first, while the device it points to
        // still exists.
        ZipWriter archive(&handle);
        for (const auto &[name, xml] : package_parts()) {
            check_cancelled();
            archive.add_entry(name, QByteArray::fromStdString(xml), entry_time_);
        }
        write_summary_sheet(archive);
        write_table_sheet(archive, 2, QStringLiteral("texts"), QStringLiteral("Text Files"),
                          QStringLiteral("Writing Text Files"));
        write_table_sheet(archive, 3, QStringLiteral("speakers"), QStringLiteral("Speakers"),
                          QStringLiteral("Writing Speakers"));
        // Closing writes the zip directory at the end of the archive, so the flush must come after
        // it. The flush is checked because buffered data may only now meet a full disk, and an
        // incomplete file must not reach the commit.
        archive.close();
        if (!handle.flush()) {
            throw AtomicWriteError("Could not write " + QDir::toNativeSeparators(file.temporary_path()).toStdString() +
                                   ": " + handle.errorString().toStdString());
        }
    }
    // The last point at which a cancel leaves an existing destination as it was; after the commit
    // no more checks are made.
    check_cancelled();
    file.commit();

    // The sheets have normally brought the count to the total already, so this last call mainly
    // announces the final stage, after the file is in place.
    processed_ = total_;
    if (progress_) {
        progress_(QStringLiteral("Finishing Workbook"), total_, total_);
    }
    return destination_;
}

}  // namespace veldran
