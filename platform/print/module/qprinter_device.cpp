// The print module (platform/runtime/modules.h): the Printer's page on a QPrinter, the only
// code of the program that uses PrintSupport.
#include "platform/print/print_device.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <memory>

namespace {

// Passes the page calls on to a QPrinter it owns. The constructor settles whether that writes a
// PDF or prints; a PDF also needs setOutputFile() before painting begins.
class QPrinterDevice : public plat::PrintDevice {
public:
    QPrinterDevice(bool pdf, int dpi)
    {
        if (pdf) {
            m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            m_printer->setOutputFormat(QPrinter::PdfFormat);
            m_printer->setResolution(dpi);
            m_printer->setPageLayout(plat::pdfPageLayout());
        } else {
            // dpi is not used here: a real printer keeps its own resolution, so callers must scale
            // by resolution().
            m_printer = std::make_unique<QPrinter>(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
        }
        m_printer->setDocName(QStringLiteral("Кронавия"));
    }

    QPaintDevice *paintDevice() override { return m_printer.get(); }
    // Asks the QPrinter for its format instead of remembering the constructor's flag.
    bool isPdf() const override { return m_printer->outputFormat() == QPrinter::PdfFormat; }
    void setOutputFile(const QString &path) override { m_printer->setOutputFileName(path); }
    QPageLayout pageLayout() const override { return m_printer->pageLayout(); }
    int resolution() const override { return m_printer->resolution(); }
    bool newPage() override { return m_printer->newPage(); }
    void abort() override { m_printer->abort(); }

private:
    std::unique_ptr<QPrinter> m_printer;
};

} // namespace

extern "C" Q_DECL_EXPORT bool kronavHasDefaultPrinter() { return !QPrinterInfo::defaultPrinter().isNull(); }

extern "C" Q_DECL_EXPORT plat::PrintDevice *kronavMakePrintDevice(bool pdf, int dpi)
{
    // The caller owns the device and deletes it through PrintDevice's virtual destructor.
    return new QPrinterDevice(pdf, dpi);
}
