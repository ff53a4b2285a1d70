#pragma once

#include <QString>

namespace pellbrook {

// The tutorial page of a sub-chapter: white-space runs become "_", encoded as a URI component.
QString chapterTutorialUrl(const QString& subChapterName);

}  // namespace pellbrook
