# What the release calls the product: the names that the version resource, the package and
# the Windows suite's checks of them share.
set(QDX_PRODUCT_NAME "qdx_amf")
set(QDX_PRODUCT_DESCRIPTION "AMD AMF hardware video decoder plug-in")
set(QDX_PACKAGE_NAME qdx_amf-${PROJECT_VERSION}-win64)
set(QDX_PACKAGE_ZIP ${CMAKE_BINARY_DIR}/${QDX_PACKAGE_NAME}.zip)
