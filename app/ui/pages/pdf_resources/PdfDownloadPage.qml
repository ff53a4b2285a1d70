import QtQuick
import Pellbrook

// The study-material centre opened on the chapters.
PdfResourceCenterPage {
    objectName: "pdfDownloadPage"
    defaultCategory: "chapter"
}
