#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>
#include <vector>

#include "data/areas/resources/resource_records.h"

namespace pellbrook {

namespace state {
class Container;
}

// What a row or card of the market shows of one resource: `id`, `title`,
// `showContent`, `createUser`, `gold` (its whole part, as text), `captureUrl`
// (empty for no screenshot), `purchased`, `cloudDisk` ("云盘地址:" and the
// address, "*" without one), `code` ("提取码:" and the code, "" without one)
// and `buyers` ("购买人数: N").
QVariantMap resourceRow(const ResourceItem& item);

// The categories as rows of `id` and `name`.
QVariantList resourceCategoryRows(const std::vector<ResourceCategory>& categories);

// What "打开" says first: the share is on the clipboard.
inline const QString kShareCopiedText = QStringLiteral("云盘地址和提取码已复制到粘贴板");

// What goes on the clipboard for a bought resource: the address, two spaces,
// the extraction code (a missing part is empty).
QString resourceShareText(const ResourceItem& item);

// The cloud-disk client's own launch address.
QString cloudDiskClientUrl();

// Copies the share text to the clipboard, then opens the cloud-disk client
// when the system can; whether it could.
bool copyShareAndOpenCloudDisk(state::Container& container, const ResourceItem& item);

// The resource with `id` in `items`, if any.
std::optional<ResourceItem> findResource(const std::vector<ResourceItem>& items, const QString& id);

}  // namespace pellbrook
