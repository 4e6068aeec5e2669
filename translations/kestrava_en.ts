<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Application</name>
    <message>
        <source>在 %1 找到以前使用的账本。

是否继续使用它？
选“否”则在 %2 新建一个空账本，原来的账本留在原处，不会被移动或改动。</source>
        <translation>A ledger used before was found in %1.

Keep using it?
Choose &quot;No&quot; to start a new, empty ledger in %2; the old ledger stays where it is, neither moved nor changed.</translation>
    </message>
</context>
<context>
    <name>AutoBackup</name>
    <message>
        <source>数据库文件已损坏，这次没有做自动备份，原有的备份都保留着。</source>
        <translation>The database file is damaged, so no automatic backup was made this time; the existing backups are kept.</translation>
    </message>
    <message>
        <source>自动备份失败，因为%1；原有的备份均未改变。</source>
        <translation>The automatic backup failed because %1; the earlier backups are unchanged.</translation>
    </message>
    <message>
        <source>无法建立备份文件夹“%1”</source>
        <translation>the backup folder &apos;%1&apos; cannot be created</translation>
    </message>
</context>
<context>
    <name>BillDates</name>
    <message>
        <source>表格日期</source>
        <translation>Spreadsheet date</translation>
    </message>
</context>
<context>
    <name>BillImport</name>
    <message>
        <source>导入</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>重复</source>
        <translation>Duplicate</translation>
    </message>
    <message>
        <source>疑似重复</source>
        <translation>Possible duplicate</translation>
    </message>
    <message>
        <source>跳过</source>
        <translation>Skip</translation>
    </message>
    <message>
        <source>支出</source>
        <translation>Expense</translation>
    </message>
    <message>
        <source>收入</source>
        <translation>Income</translation>
    </message>
    <message>
        <source>中性交易：自家账户之间的转移</source>
        <translation>Neutral: a transfer between own accounts</translation>
    </message>
    <message>
        <source>交易关闭，未付款</source>
        <translation>Closed, not paid</translation>
    </message>
    <message>
        <source>已全额退款</source>
        <translation>Fully refunded</translation>
    </message>
    <message>
        <source>全额退款，与原支出一同跳过</source>
        <translation>Full refund, skipped with its payment</translation>
    </message>
    <message>
        <source>部分退款，冲减原支出</source>
        <translation>Partial refund, taken off its payment</translation>
    </message>
    <message>
        <source>已扣除退款 %1</source>
        <translation>Refund %1 taken off</translation>
    </message>
    <message>
        <source>退款，冲减之前导入的支出</source>
        <translation>Refund, taken off an earlier imported payment</translation>
    </message>
    <message>
        <source>退款，原支出不在此账单中，也未导入过</source>
        <translation>Refund; its payment is neither in this bill nor imported before</translation>
    </message>
    <message>
        <source>已于 %1 导入</source>
        <translation>Imported on %1</translation>
    </message>
    <message>
        <source>与手工记录相似：%1 %2</source>
        <translation>Like a record entered by hand: %1 %2</translation>
    </message>
    <message>
        <source>第 %1 行的金额 %2 超出范围</source>
        <translation>The amount %2 on line %1 is out of range</translation>
    </message>
    <message>
        <source>交易对方</source>
        <translation>counterparty</translation>
    </message>
    <message>
        <source>商品</source>
        <translation>goods</translation>
    </message>
    <message>
        <source>分类</source>
        <translation>category</translation>
    </message>
    <message>
        <source>%1含“%2”</source>
        <translation>%1 contains “%2”</translation>
    </message>
    <message>
        <source>规则：%1</source>
        <translation>Rule: %1</translation>
    </message>
    <message>
        <source>上次为“%1”选的项目</source>
        <translation>Last chosen for “%1”</translation>
    </message>
    <message>
        <source>交易对方“%1”含项目名</source>
        <translation>Counterparty “%1” names the item</translation>
    </message>
    <message>
        <source>账单分类“%1”</source>
        <translation>Bill category “%1”</translation>
    </message>
    <message>
        <source>其余收入归入</source>
        <translation>Other income</translation>
    </message>
    <message>
        <source>其余支出归入</source>
        <translation>Other expenses</translation>
    </message>
    <message>
        <source>原支出的项目</source>
        <translation>Item of the original payout</translation>
    </message>
    <message>
        <source>手工选择</source>
        <translation>Set by hand</translation>
    </message>
    <message>
        <source>已于 %1 导入（按日期、时间、金额和交易对方认出）</source>
        <translation>Imported on %1 (recognised by date, time, amount and counterparty)</translation>
    </message>
    <message>
        <source>同类别“%1”的手工选择</source>
        <translation>Set by hand for category “%1”</translation>
    </message>
    <message>
        <source>以前的选择：类别“%1”</source>
        <translation>Chosen before for category “%1”</translation>
    </message>
    <message>
        <source>银行</source>
        <translation>Bank</translation>
    </message>
    <message>
        <source>退款，冲减支出</source>
        <translation>Refund, taken off the expenses</translation>
    </message>
    <message>
        <source>同一笔转账的另一侧，已按第 %1 行记入银行账</source>
        <translation>The other side of the same transfer, already booked in the bank ledger from line %1</translation>
    </message>
    <message>
        <source>新项目：账单分类“%1”</source>
        <translation>New item: category “%1”</translation>
    </message>
    <message>
        <source>这些名称还不在列表中，没有新建，也没有导入：%1。</source>
        <translation>These names are not in the lists yet; nothing was created and nothing imported: %1.</translation>
    </message>
    <message>
        <source>账户名称“%1”超过 %2 个字</source>
        <translation>The account name “%1” is longer than %2 characters</translation>
    </message>
</context>
<context>
    <name>BillReader</name>
    <message>
        <source>无法识别此文件：其中没有支付宝、微信支付或银行交易明细的表头。请导出支付宝的“交易明细”、微信支付的“账单明细”或银行的交易明细（CSV），或建立一个列映射方案来读取它。</source>
        <translation>This file is not recognised: it has no header of an Alipay, WeChat Pay or bank statement. Export the transaction details from Alipay, the bill details from WeChat Pay or the bank&apos;s transactions (CSV), or create a column mapping to read it.</translation>
    </message>
    <message>
        <source>这是支付宝“记账本”的导出，是手记的账目而不是交易账单，没有交易订单号，无法核对和去重。请在支付宝“我的 → 账单”右上角“…”中选择“开具交易流水证明”（用于个人对账），导入邮件中的交易明细文件。</source>
        <translation>This is an export of Alipay&apos;s own bookkeeping, entries written by hand rather than a statement: it has no order numbers, so it cannot be checked for duplicates. In Alipay, open &quot;Me → Bills&quot;, choose &quot;…&quot; at the top right, ask for a transaction statement (for personal reconciliation) and import the file from the e-mail.</translation>
    </message>
    <message>
        <source>文件不完整：第 %1 行只有 %2 列。账单可能在下载或复制时被截断，请重新导出。</source>
        <translation>The file is incomplete: line %1 has only %2 columns. The bill may have been cut off while downloading or copying; please export it again.</translation>
    </message>
    <message>
        <source>无法识别文件中的日期：没有一种日期格式能读出每一行的日期。</source>
        <translation>The dates in the file are not recognised: no date format reads the date of every line.</translation>
    </message>
    <message>
        <source>文件中的日期可以按几种格式理解，请在列映射方案中选定日期格式。</source>
        <translation>The dates in the file can be read in more than one format; choose the date format in a column mapping.</translation>
    </message>
    <message>
        <source>这个文件似乎被电子表格程序打开并另存过（日期写成了 %1 的样子）。已尽量读取，请在预览中核对日期、金额和订单号。</source>
        <translation>This file seems to have been opened and saved again by a spreadsheet program (dates look like %1). It was read as well as possible; check dates, amounts and order numbers in the preview.</translation>
    </message>
    <message>
        <source>第 %1 行的日期“%2”无法读取。</source>
        <translation>The date &quot;%2&quot; on line %1 cannot be read.</translation>
    </message>
    <message>
        <source>第 %1 行的金额“%2”无法读取。</source>
        <translation>The amount &quot;%2&quot; on line %1 cannot be read.</translation>
    </message>
    <message>
        <source>第 %1 行的收入和支出列应当恰好有一个金额。</source>
        <translation>Line %1 must have an amount in exactly one of the income and expense columns.</translation>
    </message>
    <message>
        <source>文件中的订单号已被电子表格程序改写成科学计数法，无法凭订单号识别重复，改按日期、时间、金额和交易对方识别。</source>
        <translation>A spreadsheet program rewrote the order numbers in scientific notation, so duplicates cannot be found by order number; date, time, amount and counterparty are used instead.</translation>
    </message>
    <message>
        <source>“%1”</source>
        <translation>&quot;%1&quot;</translation>
    </message>
    <message>
        <source>列映射方案“%1”要的列 %2 在文件中找不到同时含有它们的表头。</source>
        <translation>The file has no header with all the columns %2 that the column mapping &quot;%1&quot; needs.</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>文件不完整：账单写明共 %1 笔记录，只读到 %2 笔。请重新导出或下载账单。</source>
        <translation>The file is incomplete: the bill says %1 records, but only %2 were read. Please export or download the bill again.</translation>
    </message>
    <message>
        <source>这个文件的编码（%1）不是%2导出时用的编码，似乎被其他程序另存过。已尽量读取，请在预览中核对。</source>
        <translation>This file&apos;s encoding (%1) is not the one %2 exports; another program seems to have saved it again. It was read as well as possible; please check the preview.</translation>
    </message>
    <message>
        <source>支付宝</source>
        <translation>Alipay</translation>
    </message>
    <message>
        <source>微信支付</source>
        <translation>WeChat Pay</translation>
    </message>
    <message>
        <source>无法按 %1 编码读取此文件，请换一种编码。</source>
        <translation>The file cannot be read as %1; please choose another encoding.</translation>
    </message>
    <message>
        <source>文件不完整：最后一行在引号中途结束。账单可能在下载或复制时被截断，请重新导出。</source>
        <translation>The file is incomplete: the last line ends inside quotes. The bill may have been cut off while downloading or copying; please export it again.</translation>
    </message>
    <message>
        <source>压缩文件已损坏或不完整，无法打开。</source>
        <translation>The archive is damaged or incomplete and cannot be opened.</translation>
    </message>
    <message>
        <source>Excel 文件已损坏或不完整，无法读取其中的表格。</source>
        <translation>The Excel file is damaged or incomplete; its sheet cannot be read.</translation>
    </message>
    <message>
        <source>压缩文件中没有 CSV 或 Excel 格式的账单。</source>
        <translation>The archive holds no bill in CSV or Excel format.</translation>
    </message>
    <message>
        <source>账单压缩包有密码，请输入解压密码（支付宝、微信在导出时告诉您的密码）。</source>
        <translation>The bill archive has a password; please enter it (Alipay and WeChat tell you the password when exporting).</translation>
    </message>
    <message>
        <source>解压密码不对，请再输入一次。</source>
        <translation>Wrong password; please enter it again.</translation>
    </message>
    <message>
        <source>压缩包使用了无法解开的加密或压缩方式。</source>
        <translation>The archive uses an encryption or compression that cannot be unpacked.</translation>
    </message>
    <message>
        <source>压缩文件已损坏或不完整，无法解开。</source>
        <translation>The archive is damaged or incomplete and cannot be unpacked.</translation>
    </message>
    <message>
        <source>文件是空的。</source>
        <translation>The file is empty.</translation>
    </message>
    <message>
        <source>这是 PDF 文件，无法导入。请在网上银行或钱包中导出 CSV 或 Excel 格式的交易明细。</source>
        <translation>This is a PDF file, which cannot be imported. Export the transactions as CSV or Excel from online banking or the wallet.</translation>
    </message>
    <message>
        <source>无法打开文件“%1”：%2</source>
        <translation>Cannot open the file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>文件不完整：最后一个字在中途断开。账单可能在下载或复制时被截断，请重新导出。</source>
        <translation>The file is incomplete: its last character is cut in the middle. The bill may have been cut short while downloading or copying; please export it again.</translation>
    </message>
    <message>
        <source>解压密码不对，账单没有打开。</source>
        <translation>The password was wrong; the bill was not opened.</translation>
    </message>
    <message>
        <source>账单压缩包有密码，没有输入密码，账单没有打开。</source>
        <translation>The bill archive has a password and none was entered; the bill was not opened.</translation>
    </message>
</context>
<context>
    <name>BillRow</name>
    <message>
        <source>支付宝交易明细（2023 年起）</source>
        <translation>Alipay transactions (from 2023)</translation>
    </message>
    <message>
        <source>支付宝交易明细（2021–2023）</source>
        <translation>Alipay transactions (2021–2023)</translation>
    </message>
    <message>
        <source>支付宝网页版交易记录</source>
        <translation>Alipay web transactions</translation>
    </message>
    <message>
        <source>微信支付账单（CSV）</source>
        <translation>WeChat Pay bill (CSV)</translation>
    </message>
    <message>
        <source>微信支付账单（Excel）</source>
        <translation>WeChat Pay bill (Excel)</translation>
    </message>
    <message>
        <source>银行借记卡交易明细（CSV）</source>
        <translation>Bank debit card transactions (CSV)</translation>
    </message>
    <message>
        <source>列映射方案</source>
        <translation>Column mapping</translation>
    </message>
    <message>
        <source>未知格式</source>
        <translation>Unknown format</translation>
    </message>
    <message>
        <source>QIF 文件</source>
        <translation>QIF file</translation>
    </message>
    <message>
        <source>OFX 对账单</source>
        <translation>OFX statement</translation>
    </message>
    <message>
        <source>HomeBank 文件</source>
        <translation>HomeBank file</translation>
    </message>
    <message>
        <source>GnuCash 账簿（XML）</source>
        <translation>GnuCash book (XML)</translation>
    </message>
    <message>
        <source>GnuCash 账簿（SQLite）</source>
        <translation>GnuCash book (SQLite)</translation>
    </message>
    <message>
        <source>Money Manager Ex 数据库</source>
        <translation>Money Manager Ex database</translation>
    </message>
</context>
<context>
    <name>BillText</name>
    <message>
        <source>自动</source>
        <translation>Auto</translation>
    </message>
</context>
<context>
    <name>BudgetCommand</name>
    <message>
        <source>用法：kestrava --budget 项目 金额 --from yyyy-MM | kestrava --budget 项目 --end yyyy-MM | kestrava --budget yyyy-MM（项目 total 是整月的预算）</source>
        <translation>Usage: kestrava --budget ITEM AMOUNT --from yyyy-MM | kestrava --budget ITEM --end yyyy-MM | kestrava --budget yyyy-MM (the item total is the budget for the whole month)</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>Kestrava 正在使用这个账本，请在程序中用“工具 → 选项 → 收支 → 预算”设定，或关闭程序后再试。</source>
        <translation>Kestrava is using this ledger; set budgets in the program under &quot;Tools → Options → Income and expenses → Budgets&quot;, or close the program and try again.</translation>
    </message>
    <message>
        <source>账本“%1”出错：%2</source>
        <translation>The ledger &quot;%1&quot; failed: %2</translation>
    </message>
    <message>
        <source>参数“%1”无效或重复。</source>
        <translation>The option &quot;%1&quot; is not valid or given twice.</translation>
    </message>
    <message>
        <source>月份“%1”无效，应为 yyyy-MM。</source>
        <translation>The month &quot;%1&quot; is not valid; write yyyy-MM.</translation>
    </message>
    <message>
        <source>预算金额“%1”无效：应为 0 或更大、小于 1E15 的数。</source>
        <translation>The budget &quot;%1&quot; is not valid: write a number of 0 or more, below 1E15.</translation>
    </message>
    <message>
        <source>设定预算还要写 --from yyyy-MM；只查看一个月时，--budget 之后只写月份。</source>
        <translation>Setting a budget also needs --from yyyy-MM; to see one month, write only the month after --budget.</translation>
    </message>
    <message>
        <source>缺少参数。</source>
        <translation>Arguments are missing.</translation>
    </message>
    <message>
        <source>支出项目中没有“%1”。支出项目：%2。</source>
        <translation>There is no expense item &quot;%1&quot;. Expense items: %2.</translation>
    </message>
    <message>
        <source>已设定 %1 从 %2 起的预算：%3。</source>
        <translation>Budget of %1 from %2 on set to %3.</translation>
    </message>
    <message>
        <source>%1 的预算从 %2 起结束。</source>
        <translation>Budget of %1 ended from %2 on.</translation>
    </message>
    <message>
        <source>%1 在 %2 没有预算，不用结束。</source>
        <translation>%1 has no budget in %2; there is nothing to end.</translation>
    </message>
</context>
<context>
    <name>BudgetNotice</name>
    <message>
        <source>；</source>
        <translation>; </translation>
    </message>
</context>
<context>
    <name>Budgets</name>
    <message>
        <source>本月</source>
        <translation>this month</translation>
    </message>
    <message>
        <source>yyyy年MM月</source>
        <translation>yyyy-MM</translation>
    </message>
    <message>
        <source>项目“%1”超过 50 个字</source>
        <translation>The item &quot;%1&quot; is longer than 50 characters</translation>
    </message>
    <message>
        <source>预算不能小于 0</source>
        <translation>A budget cannot be below 0</translation>
    </message>
    <message>
        <source>%1 %2已超出预算 %3（预算 %4）</source>
        <translation>%1: %2 over budget by %3 (budget %4)</translation>
    </message>
    <message>
        <source>%1支出合计已超出预算 %2（预算 %3）</source>
        <translation>Total expenses %1 over budget by %2 (budget %3)</translation>
    </message>
</context>
<context>
    <name>Charts</name>
    <message>
        <source>（无统计数据）</source>
        <translation> (no figures)</translation>
    </message>
</context>
<context>
    <name>Common</name>
    <message>
        <source>无统计数据</source>
        <translation>No figures</translation>
    </message>
</context>
<context>
    <name>ConvertErrors</name>
    <message>
        <source>“%1”不是有效的数字。</source>
        <translation>&apos;%1&apos; is not a valid floating point value</translation>
    </message>
    <message>
        <source>“%1”不是有效的整数。</source>
        <translation>&apos;%1&apos; is not a valid integer value</translation>
    </message>
    <message>
        <source>“%1”不是有效的日期：日期写作 yyyy-MM-dd，且须是日历上有的一天。</source>
        <translation>&apos;%1&apos; is not a valid date: dates are written yyyy-MM-dd and must be a day the calendar has</translation>
    </message>
    <message>
        <source>“%1”不是有效的是非值：应为 True 或 False。</source>
        <translation>&apos;%1&apos; is not a valid boolean value: True or False is expected</translation>
    </message>
</context>
<context>
    <name>DatabaseFiles</name>
    <message>
        <source>数据库压缩失败，数据库未改变：%1</source>
        <translation>Compacting failed; the database is unchanged: %1</translation>
    </message>
    <message>
        <source>数据库恢复失败，数据库未改变：%1</source>
        <translation>Restoring failed; the database is unchanged: %1</translation>
    </message>
    <message>
        <source>不能从 &apos;%1&apos; 恢复：这是程序自己的工作文件</source>
        <translation>Cannot restore from &apos;%1&apos;: it is the program&apos;s own work file</translation>
    </message>
    <message>
        <source>不能从 &apos;%1&apos; 恢复，数据库未改变：%2</source>
        <translation>Cannot restore from &apos;%1&apos;; the database is unchanged: %2</translation>
    </message>
    <message>
        <source>数据库文件已损坏</source>
        <translation>the database file is damaged</translation>
    </message>
    <message>
        <source>数据库正被另一个程序使用</source>
        <translation>another program is using the database</translation>
    </message>
    <message>
        <source>备份所在的磁盘空间不足</source>
        <translation>the disk of the backup is full</translation>
    </message>
    <message>
        <source>备份文件超出了备份所在磁盘允许的文件大小</source>
        <translation>the backup is larger than the backup&apos;s disk allows a file to be</translation>
    </message>
    <message>
        <source>数据库文件“%1”已不在</source>
        <translation>the database file &apos;%1&apos; is no longer there</translation>
    </message>
    <message>
        <source>文件夹“%1”不存在</source>
        <translation>the folder &apos;%1&apos; does not exist</translation>
    </message>
    <message>
        <source>文件夹“%1”不能写入</source>
        <translation>the folder &apos;%1&apos; cannot be written</translation>
    </message>
    <message>
        <source>复制数据库时出错（%1）</source>
        <translation>copying the database failed (%1)</translation>
    </message>
    <message>
        <source>数据库备份失败，因为%1；数据库和原有的备份均未改变。</source>
        <translation>The database was not backed up because %1; the database and the earlier backup are unchanged.</translation>
    </message>
    <message>
        <source>复制出的记录与数据库中的不一致</source>
        <translation>the copy&apos;s records differ from the database&apos;s</translation>
    </message>
    <message>
        <source>复制期间数据库一直在被修改</source>
        <translation>the database kept changing while it was copied</translation>
    </message>
</context>
<context>
    <name>Dialogs</name>
    <message>
        <source>关于 %1</source>
        <translation>About %1</translation>
    </message>
</context>
<context>
    <name>FindCommand</name>
    <message>
        <source>用法: kestrava --find 文字… [--ledger income|payout|bank] [--from yyyy-MM-dd] [--to yyyy-MM-dd] [--card 银行-账号] [--limit N] [--total-only]</source>
        <translation>Usage: kestrava --find WORD… [--ledger income|payout|bank] [--from yyyy-MM-dd] [--to yyyy-MM-dd] [--card BANK-ACCOUNT] [--limit N] [--total-only]</translation>
    </message>
    <message>
        <source>%1 的日期“%2”无效，应为 yyyy-MM-dd。</source>
        <translation>The date &quot;%2&quot; of %1 is not valid; write yyyy-MM-dd.</translation>
    </message>
    <message>
        <source>--limit 的值“%1”无效，应为不小于 0 的整数。</source>
        <translation>The value &quot;%1&quot; of --limit is not valid; write a whole number from 0 up.</translation>
    </message>
    <message>
        <source>选项 %1 只能给一次。</source>
        <translation>The option %1 may be given only once.</translation>
    </message>
    <message>
        <source>--find 后缺少要查找的文字。</source>
        <translation>--find needs the text to look for.</translation>
    </message>
    <message>
        <source>账本“%1”无效，应为 income、payout 或 bank。</source>
        <translation>The ledger &quot;%1&quot; is not valid; write income, payout or bank.</translation>
    </message>
    <message>
        <source>%1 后缺少值。</source>
        <translation>%1 needs a value.</translation>
    </message>
    <message>
        <source>未知的选项 %1。</source>
        <translation>Unknown option %1.</translation>
    </message>
    <message>
        <source>多余的词“%1”：要查找的几个词请都写在 --find 之后，或用引号括起来。</source>
        <translation>Extra word &quot;%1&quot;: put every word to find right after --find, or in quotes.</translation>
    </message>
    <message>
        <source>缺少要查找的文字。</source>
        <translation>No text to look for.</translation>
    </message>
    <message>
        <source>--from 的日期晚于 --to 的日期。</source>
        <translation>The date of --from is later than that of --to.</translation>
    </message>
</context>
<context>
    <name>GnuCashBook</name>
    <message>
        <source>压缩的 GnuCash 文件已损坏或不完整，无法解开。</source>
        <translation>The compressed GnuCash file is damaged or incomplete and cannot be unpacked.</translation>
    </message>
    <message>
        <source>这不是 GnuCash 的 XML 账簿。</source>
        <translation>This is not a GnuCash XML book.</translation>
    </message>
    <message>
        <source>文件不完整或已损坏（第 %1 行）：%2</source>
        <translation>The file is incomplete or damaged (line %1): %2</translation>
    </message>
    <message>
        <source>第 %1 笔交易没有可读的日期。</source>
        <translation>Transaction %1 has no readable date.</translation>
    </message>
    <message>
        <source>第 %1 笔交易有无法读取的金额。</source>
        <translation>Transaction %1 has an amount that cannot be read.</translation>
    </message>
</context>
<context>
    <name>GridExport</name>
    <message>
        <source>导出为 CSV</source>
        <translation>Export as CSV</translation>
    </message>
    <message>
        <source>导出为 CSV…</source>
        <translation>Export as CSV…</translation>
    </message>
    <message>
        <source>表格</source>
        <translation>Table</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>已导出到 %1</source>
        <translation>Exported to %1</translation>
    </message>
</context>
<context>
    <name>HomeBankFile</name>
    <message>
        <source>这不是 HomeBank 文件。</source>
        <translation>This is not a HomeBank file.</translation>
    </message>
    <message>
        <source>第 %1 行的交易日期或金额无法读取。</source>
        <translation>The date or amount of the operation on line %1 cannot be read.</translation>
    </message>
    <message>
        <source>文件不完整或已损坏（第 %1 行）：%2</source>
        <translation>The file is incomplete or damaged (line %1): %2</translation>
    </message>
    <message>
        <source>%1 的一笔拆分交易的金额无法读取。</source>
        <translation>An amount of a split operation of %1 cannot be read.</translation>
    </message>
</context>
<context>
    <name>ImportCommand</name>
    <message>
        <source>家庭成员中没有“%1”。家庭成员：%2</source>
        <translation>There is no &quot;%1&quot; in the family. Family members: %2</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>账本中还没有家庭成员，请先在“选项”中输入家庭成员。</source>
        <translation>The ledger has no family members yet; enter them in Options first.</translation>
    </message>
    <message>
        <source>请用 --person 指出这份账单属于哪位家庭成员：%1</source>
        <translation>Use --person to say whose bill this is: %1</translation>
    </message>
    <message>
        <source>无法导入“%1”：%2</source>
        <translation>Cannot import &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>注意：</source>
        <translation>Note: </translation>
    </message>
    <message>
        <source>Kestrava 正在使用这个账本，请在程序中用“工具 → 导入账单…”导入，或关闭程序后再试。</source>
        <translation>Kestrava is using this ledger; import with &quot;Tools → Import bill…&quot; in the program, or close it and try again.</translation>
    </message>
    <message>
        <source>账本“%1”出错，什么也没有导入：%2</source>
        <translation>The ledger &quot;%1&quot; failed; nothing was imported: %2</translation>
    </message>
    <message>
        <source>解压密码：</source>
        <translation>Archive password: </translation>
    </message>
    <message>
        <source>%1项目中没有“%2”。%1项目：%3</source>
        <translation>There is no %1 item “%2”. %1 items: %3</translation>
    </message>
    <message>
        <source>%1 行与手工记录相似（疑似重复），%2：第 %3 行。确认它们不是手工记过的，可以加上 --with-suspects 一并导入。</source>
        <translation>%1 rows look like records typed by hand (possible duplicates) and %2: lines %3. If they were not typed by hand, add --with-suspects to import them too.</translation>
    </message>
    <message>
        <source>不会导入</source>
        <translation>will not be imported</translation>
    </message>
    <message>
        <source>没有导入</source>
        <translation>were not imported</translation>
    </message>
    <message>
        <source>请用 --date-order mdy（月/日/年）或 --date-order dmy（日/月/年）指定。</source>
        <translation>Say which with --date-order mdy (month/day/year) or --date-order dmy (day/month/year).</translation>
    </message>
    <message>
        <source>……</source>
        <translation>…</translation>
    </message>
    <message>
        <source>已导入 %1 条记录：支出 %2，收入 %3。</source>
        <translation>Imported %1 records: expenses %2, income %3.</translation>
    </message>
    <message>
        <source>已导入 %1 条记录：支出 %2，收入 %3，银行存入 %4，取出 %5。</source>
        <translation>Imported %1 records: expenses %2, income %3, bank deposits %4, withdrawals %5.</translation>
    </message>
    <message>
        <source>将新建：%1。</source>
        <translation>Will create: %1.</translation>
    </message>
    <message>
        <source>这些名称还不在列表中：%1。什么也没有导入；加上 --create-missing 可以新建它们并导入。</source>
        <translation>These names are not in the lists yet: %1. Nothing was imported; add --create-missing to create them and import.</translation>
    </message>
    <message>
        <source>用法：kestrava --import 文件 [--person 家庭成员] [--payout-rest 支出项目] [--income-rest 收入项目] [--date-order mdy|dmy] [--person-from-payee] [--create-missing] [--with-suspects] [--dry-run] [--limit N] [--total-only]</source>
        <translation>Usage: kestrava --import FILE [--person MEMBER] [--payout-rest EXPENSE_ITEM] [--income-rest INCOME_ITEM] [--date-order mdy|dmy] [--person-from-payee] [--create-missing] [--with-suspects] [--dry-run] [--limit N] [--total-only]</translation>
    </message>
</context>
<context>
    <name>ImportPreviewModel</name>
    <message>
        <source>行</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>决定</source>
        <translation>Decision</translation>
    </message>
    <message>
        <source>账目</source>
        <translation>Ledger</translation>
    </message>
    <message>
        <source>日期</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>金额</source>
        <translation>Amount</translation>
    </message>
    <message>
        <source>项目</source>
        <translation>Item</translation>
    </message>
    <message>
        <source>交易对方和商品</source>
        <translation>Counterparty and goods</translation>
    </message>
    <message>
        <source>说明</source>
        <translation>Reason</translation>
    </message>
    <message>
        <source>项目依据</source>
        <translation>Item from</translation>
    </message>
    <message>
        <source>分类</source>
        <translation>Category</translation>
    </message>
    <message>
        <source>人员</source>
        <translation>Person</translation>
    </message>
</context>
<context>
    <name>KeptCheck</name>
    <message>
        <source>查找的合计</source>
        <translation>find totals</translation>
    </message>
    <message>
        <source>查找的索引</source>
        <translation>search index</translation>
    </message>
    <message>
        <source>备注的提示</source>
        <translation>note suggestions</translation>
    </message>
    <message>
        <source>%1与账本不符，已按账本重建。</source>
        <translation>Out of step with the ledgers, built anew from them: %1.</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
</context>
<context>
    <name>LedgerExport</name>
    <message>
        <source>（无卡号）</source>
        <translation>(no card number)</translation>
    </message>
    <message>
        <source>现金</source>
        <translation>Cash</translation>
    </message>
    <message>
        <source>日期</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>人员</source>
        <translation>Person</translation>
    </message>
    <message>
        <source>卡号</source>
        <translation>Card number</translation>
    </message>
    <message>
        <source>项目</source>
        <translation>Item</translation>
    </message>
    <message>
        <source>金额</source>
        <translation>Amount</translation>
    </message>
    <message>
        <source>备注</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>收入</source>
        <translation>Income</translation>
    </message>
    <message>
        <source>支出</source>
        <translation>Expense</translation>
    </message>
    <message>
        <source>银行</source>
        <translation>Bank</translation>
    </message>
</context>
<context>
    <name>LogOwner</name>
    <message>
        <source>没有记录说明它属于哪个数据库文件</source>
        <translation>nothing records which database file it belongs to</translation>
    </message>
    <message>
        <source>它所属的数据库文件已不在</source>
        <translation>the database file it belongs to is gone</translation>
    </message>
    <message>
        <source>数据库文件已被另一个文件替换（例如从备份改名或移入）</source>
        <translation>the database file was replaced by another file (a backup renamed or moved over it, say)</translation>
    </message>
    <message>
        <source>数据库文件的内容已被整个覆盖（例如把备份复制到了它上面）</source>
        <translation>the database file was written over whole (a backup copied onto it, say)</translation>
    </message>
    <message>
        <source>数据库旁边的预写日志不属于现在的数据库文件：%1。为保护数据，程序没有把它写入数据库，而是把它移到了一边，没有删除：
%2
数据库文件保持现在的内容。若您需要日志里的修改，请参阅说明中的“数据库旁边的文件”。</source>
        <translation>The write-ahead log beside the database does not belong to the database file now there: %1. To protect your data the program did not play it into the database but moved it aside, without deleting it:
%2
The database file keeps its present content. If you need the changes in the log, see &quot;Files beside the database&quot; in the README.</translation>
    </message>
</context>
<context>
    <name>MissingNames</name>
    <message>
        <source>支出项目</source>
        <translation>expense item</translation>
    </message>
    <message>
        <source>收入项目</source>
        <translation>income item</translation>
    </message>
    <message>
        <source>家庭成员</source>
        <translation>family member</translation>
    </message>
    <message>
        <source>银行账户</source>
        <translation>bank account</translation>
    </message>
    <message>
        <source>%1“%2”（%3 笔）</source>
        <translation>%1 “%2” (%3 records)</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>%1 %2 个</source>
        <translation>%1: %2</translation>
    </message>
</context>
<context>
    <name>Numbers</name>
    <message>
        <source>金额 &apos;%1&apos; 超出范围：金额必须是绝对值小于 1E15 的数</source>
        <translation>The amount &apos;%1&apos; is out of range: an amount must be smaller than 1E15 either way</translation>
    </message>
</context>
<context>
    <name>Ofx</name>
    <message>
        <source>这不是 OFX 文件。</source>
        <translation>This is not an OFX file.</translation>
    </message>
    <message>
        <source>文件不完整：没有读到结尾的 &lt;/OFX&gt;。文件可能在下载时被截断，请重新下载。</source>
        <translation>The file is incomplete: its closing &lt;/OFX&gt; is missing. It may have been cut off while downloading; please download it again.</translation>
    </message>
    <message>
        <source>一笔交易（%1）的日期“%2”无法读取。</source>
        <translation>The date &quot;%2&quot; of a transaction (%1) cannot be read.</translation>
    </message>
    <message>
        <source>一笔交易（%1）的金额“%2”无法读取。</source>
        <translation>The amount &quot;%2&quot; of a transaction (%1) cannot be read.</translation>
    </message>
    <message>
        <source>%1 的一笔交易没有交易编号（FITID），无法核对重复。</source>
        <translation>A transaction of %1 has no transaction id (FITID), so duplicates cannot be checked.</translation>
    </message>
    <message>
        <source>文件中没有银行或信用卡的对账单（STMTRS）。</source>
        <translation>The file holds no bank or card statement (STMTRS).</translation>
    </message>
</context>
<context>
    <name>OtherLedgers</name>
    <message>
        <source>第 %1 笔交易的日期“%2”无法读取。</source>
        <translation>The date &quot;%2&quot; of transaction %1 cannot be read.</translation>
    </message>
    <message>
        <source>这不是 SQLite 数据库文件。</source>
        <translation>This is not an SQLite database file.</translation>
    </message>
    <message>
        <source>无法打开“%1”：%2</source>
        <translation>Cannot open &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>文件已损坏或不是能读的版本：%1</source>
        <translation>The file is damaged or of a version that cannot be read: %1</translation>
    </message>
    <message>
        <source>这个数据库不是 GnuCash 账簿，也不是 Money Manager Ex 的数据库。</source>
        <translation>This database is neither a GnuCash book nor a Money Manager Ex database.</translation>
    </message>
</context>
<context>
    <name>Phone</name>
    <message>
        <source>设备名称须有 1 到 20 个字。</source>
        <translation>A device name has 1 to 20 characters.</translation>
    </message>
    <message>
        <source>这笔记录的编号不对，请重新记一笔。</source>
        <translation>This entry&apos;s id is not valid; please record it again.</translation>
    </message>
    <message>
        <source>日期不对，请选一个日期。</source>
        <translation>The date is not valid; please choose a date.</translation>
    </message>
    <message>
        <source>请选择人员。</source>
        <translation>Please choose the person.</translation>
    </message>
    <message>
        <source>“%1”不在家庭成员里，请先在电脑上添加。</source>
        <translation>&quot;%1&quot; is not a family member; add it on the computer first.</translation>
    </message>
    <message>
        <source>请选择项目。</source>
        <translation>Please choose the item.</translation>
    </message>
    <message>
        <source>“%1”不在收入项目里，请先在电脑上添加。</source>
        <translation>&quot;%1&quot; is not an income item; add it on the computer first.</translation>
    </message>
    <message>
        <source>“%1”不在支出项目里，请先在电脑上添加。</source>
        <translation>&quot;%1&quot; is not an expense item; add it on the computer first.</translation>
    </message>
    <message>
        <source>金额须是大于 0 的数，最多两位小数。</source>
        <translation>The amount must be a number above 0 with at most two decimals.</translation>
    </message>
    <message>
        <source>备注太长了：最多 200 个字。</source>
        <translation>The note is too long: 200 characters at most.</translation>
    </message>
</context>
<context>
    <name>PrintReport</name>
    <message>
        <source>打印日期：%1</source>
        <translation>Printed: %1</translation>
    </message>
    <message>
        <source>%1（%2/%3）</source>
        <translation>%1 (%2/%3)</translation>
    </message>
    <message>
        <source>（续）</source>
        <translation> (continued)</translation>
    </message>
    <message>
        <source>第 %1 页，共 %2 页</source>
        <translation>Page %1 of %2</translation>
    </message>
</context>
<context>
    <name>Qif</name>
    <message>
        <source>这不是 QIF 文件：开头没有 !Type: 或 !Account。</source>
        <translation>This is not a QIF file: it does not begin with !Type: or !Account.</translation>
    </message>
    <message>
        <source>第 %1 行之前的一笔记录没有以 ^ 结束，文件可能不完整。</source>
        <translation>A record before line %1 does not end with ^; the file may be incomplete.</translation>
    </message>
    <message>
        <source>第 %1 行的记录没有日期。</source>
        <translation>The record on line %1 has no date.</translation>
    </message>
    <message>
        <source>第 %1 行的日期“%2”无法读取。</source>
        <translation>The date &quot;%2&quot; on line %1 cannot be read.</translation>
    </message>
    <message>
        <source>第 %1 行的金额“%2”无法读取。</source>
        <translation>The amount &quot;%2&quot; on line %1 cannot be read.</translation>
    </message>
    <message>
        <source>第 %1 行的拆分金额“%2”无法读取。</source>
        <translation>The split amount &quot;%2&quot; on line %1 cannot be read.</translation>
    </message>
    <message>
        <source>最后一笔记录没有以 ^ 结束，文件可能不完整。</source>
        <translation>The last record does not end with ^; the file may be incomplete.</translation>
    </message>
    <message>
        <source>文件中的日期既有“月/日”又有“日/月”的写法，无法读取。</source>
        <translation>The file writes some dates month first and others day first; it cannot be read.</translation>
    </message>
    <message>
        <source>文件中的日期可以理解为“月/日/年”，也可以理解为“日/月/年”，请选择日期的写法。</source>
        <translation>The dates in the file can be read as month/day/year or as day/month/year; please choose how they are written.</translation>
    </message>
    <message>
        <source>按所选的日期写法，文件中有的日期不存在，请换一种写法。</source>
        <translation>Read the chosen way, some dates in the file do not exist; please choose the other way.</translation>
    </message>
    <message>
        <source>第 %1 行的日期不存在。</source>
        <translation>The date on line %1 does not exist.</translation>
    </message>
    <message>
        <source>文件中的 %1 笔投资记录没有读入：账本不记投资。</source>
        <translation>%1 investment records in the file were not read: the ledger keeps no investments.</translation>
    </message>
</context>
<context>
    <name>ReportOutput</name>
    <message>
        <source>无法写入文件“%1”</source>
        <translation>Cannot write the file &quot;%1&quot;</translation>
    </message>
    <message>
        <source>保存为 PDF</source>
        <translation>Save as PDF</translation>
    </message>
    <message>
        <source>PDF 文件 (*.pdf)</source>
        <translation>PDF files (*.pdf)</translation>
    </message>
    <message>
        <source>已保存到 %1</source>
        <translation>Saved to %1</translation>
    </message>
    <message>
        <source>打印预览…</source>
        <translation>Print preview…</translation>
    </message>
    <message>
        <source>保存为 PDF…</source>
        <translation>Save as PDF…</translation>
    </message>
</context>
<context>
    <name>SavedFile</name>
    <message>
        <source>无法写入文件“%1”：%2</source>
        <translation>Cannot write the file &quot;%1&quot;: %2</translation>
    </message>
</context>
<context>
    <name>Schedules</name>
    <message>
        <source>星期一</source>
        <translation>Monday</translation>
    </message>
    <message>
        <source>星期二</source>
        <translation>Tuesday</translation>
    </message>
    <message>
        <source>星期三</source>
        <translation>Wednesday</translation>
    </message>
    <message>
        <source>星期四</source>
        <translation>Thursday</translation>
    </message>
    <message>
        <source>星期五</source>
        <translation>Friday</translation>
    </message>
    <message>
        <source>星期六</source>
        <translation>Saturday</translation>
    </message>
    <message>
        <source>星期日</source>
        <translation>Sunday</translation>
    </message>
    <message>
        <source>每月 %1 日</source>
        <translation>Monthly on day %1</translation>
    </message>
    <message>
        <source>每 %1 个月 %2 日</source>
        <translation>Every %1 months on day %2</translation>
    </message>
    <message>
        <source>每年 %1 月 %2 日</source>
        <translation>Yearly on %1/%2</translation>
    </message>
    <message>
        <source>每 %1 年 %2 月 %3 日</source>
        <translation>Every %1 years on %2/%3</translation>
    </message>
    <message>
        <source>每周%1</source>
        <translation>Every %1</translation>
    </message>
    <message>
        <source>每 %1 周%2</source>
        <translation>Every %1 weeks on %2</translation>
    </message>
    <message>
        <source>收入</source>
        <translation>Income</translation>
    </message>
    <message>
        <source>支出</source>
        <translation>Expense</translation>
    </message>
    <message>
        <source>银行</source>
        <translation>Bank</translation>
    </message>
    <message>
        <source>人员</source>
        <translation>Person</translation>
    </message>
    <message>
        <source>项目</source>
        <translation>Item</translation>
    </message>
    <message>
        <source>卡号</source>
        <translation>Card no.</translation>
    </message>
    <message>
        <source>备注超过 200 个字</source>
        <translation>The note is longer than 200 characters</translation>
    </message>
    <message>
        <source>这条定期收支已被删除</source>
        <translation>This recurring entry has been deleted</translation>
    </message>
    <message>
        <source>数据信息不全：请填写金额</source>
        <translation>Incomplete: please fill in the amount</translation>
    </message>
    <message>
        <source>推迟到的日期须在今天之后</source>
        <translation>The new date must be after today</translation>
    </message>
    <message>
        <source>数据信息不全：请填写%1</source>
        <translation>Incomplete: please fill in %1</translation>
    </message>
    <message>
        <source>%1“%2”超过 %3 个字</source>
        <translation>%1 &quot;%2&quot; is longer than %3 characters</translation>
    </message>
    <message>
        <source>请填写开始日期</source>
        <translation>Please fill in the start date</translation>
    </message>
    <message>
        <source>结束日期早于开始日期</source>
        <translation>The end date is before the start date</translation>
    </message>
    <message>
        <source>间隔须在 1 到 99 之间</source>
        <translation>The interval must be from 1 to 99</translation>
    </message>
    <message>
        <source>月份须在 1 到 12 之间</source>
        <translation>The month must be from 1 to 12</translation>
    </message>
    <message>
        <source>日期须在 1 到 %1 之间</source>
        <translation>The day must be from 1 to %1</translation>
    </message>
    <message>
        <source>这一笔已在别处确认、跳过或推迟，没有再记账。列表已刷新。</source>
        <translation>This one was already confirmed, skipped or postponed elsewhere, so it was not entered again. The list was refreshed.</translation>
    </message>
    <message>
        <source>账本文件里已没有这条定期收支（文件可能已恢复或被替换），这一笔没有记账。列表已刷新。</source>
        <translation>The ledger file no longer holds this recurring entry (the file may have been restored or replaced), so nothing was entered. The list was refreshed.</translation>
    </message>
    <message>
        <source>这条定期收支已被修改，不再是列表上的内容，这一笔没有记账。列表已刷新，请核对后再确认。</source>
        <translation>This recurring entry was changed and no longer is what the list showed, so nothing was entered. The list was refreshed: check it and confirm again.</translation>
    </message>
</context>
<context>
    <name>Schema</name>
    <message>
        <source>数据库文件“%1”缺少表 %2，不是完整的 Kestrava 数据库（Table &apos;%2&apos; not found in the database）。</source>
        <translation>The database file &quot;%1&quot; lacks the table %2: it is not a complete Kestrava database (Table &apos;%2&apos; not found in the database).</translation>
    </message>
</context>
<context>
    <name>TAnalysisFm</name>
    <message>
        <source>收支分析</source>
        <translation>Periods side by side</translation>
    </message>
    <message>
        <source>yyyy-MM</source>
        <translation>yyyy-MM</translation>
    </message>
    <message>
        <source>至</source>
        <translation>to</translation>
    </message>
    <message>
        <source>导出为 CSV…</source>
        <translation>Export as CSV…</translation>
    </message>
    <message>
        <source>打印</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>表格</source>
        <translation>Table</translation>
    </message>
    <message>
        <source>图表</source>
        <translation>Chart</translation>
    </message>
    <message>
        <source>趋势</source>
        <translation>Trend</translation>
    </message>
    <message>
        <source>支出（按项目）</source>
        <translation>Expenses by item</translation>
    </message>
    <message>
        <source>收入（按人员）</source>
        <translation>Income by person</translation>
    </message>
    <message>
        <source>月</source>
        <translation>Month</translation>
    </message>
    <message>
        <source>季度</source>
        <translation>Quarter</translation>
    </message>
    <message>
        <source>年</source>
        <translation>Year</translation>
    </message>
    <message>
        <source>自定义</source>
        <translation>Months from–to</translation>
    </message>
    <message>
        <source>柱状图</source>
        <translation>Bars</translation>
    </message>
    <message>
        <source>饼图</source>
        <translation>Pie</translation>
    </message>
    <message>
        <source>第%1季度</source>
        <translation>Q%1</translation>
    </message>
    <message>
        <source>%1月</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>%1年%2月</source>
        <translation>%1-%2</translation>
    </message>
    <message>
        <source>%1至%2</source>
        <translation>%1 to %2</translation>
    </message>
    <message>
        <source>项目</source>
        <translation>Item</translation>
    </message>
    <message>
        <source>人员</source>
        <translation>Person</translation>
    </message>
    <message>
        <source>本期</source>
        <translation>This period</translation>
    </message>
    <message>
        <source>占比</source>
        <translation>Share</translation>
    </message>
    <message>
        <source>上期</source>
        <translation>Period before</translation>
    </message>
    <message>
        <source>比上期</source>
        <translation>Change</translation>
    </message>
    <message>
        <source>变化</source>
        <translation>Change %</translation>
    </message>
    <message>
        <source>去年同期</source>
        <translation>A year earlier</translation>
    </message>
    <message>
        <source>比去年同期</source>
        <translation>Change</translation>
    </message>
    <message>
        <source>（未填）</source>
        <translation>(none)</translation>
    </message>
    <message>
        <source>合计</source>
        <translation>Total</translation>
    </message>
    <message>
        <source>收支分析 - %1（上期 %2，去年同期 %3）</source>
        <translation>Periods side by side - %1 (before: %2, a year earlier: %3)</translation>
    </message>
    <message>
        <source>%1 本期</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>%1 每月</source>
        <translation>%1 by month</translation>
    </message>
    <message>
        <source>%1年</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>收支分析-%1</source>
        <translation>analysis-%1</translation>
    </message>
</context>
<context>
    <name>TAutoBackups</name>
    <message>
        <source>正在自动备份数据库，请稍候...</source>
        <translation>Backing up the database, please wait...</translation>
    </message>
</context>
<context>
    <name>TBankFm</name>
    <message>
        <source>Bank</source>
        <translation>Bank</translation>
    </message>
    <message>
        <source>请在这里填写银行卡存取情况：</source>
        <translation>Enter bank deposits and withdrawals here:</translation>
    </message>
    <message>
        <source>日期</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>人员</source>
        <translation>Person</translation>
    </message>
    <message>
        <source>卡号</source>
        <translation>Card no.</translation>
    </message>
    <message>
        <source>项目</source>
        <translation>Item</translation>
    </message>
    <message>
        <source>金额</source>
        <translation>Amount</translation>
    </message>
    <message>
        <source>备注</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>Btn_New</source>
        <translation>Btn_New</translation>
    </message>
    <message>
        <source>Btn_Edit</source>
        <translation>Btn_Edit</translation>
    </message>
    <message>
        <source>Btn_Del</source>
        <translation>Btn_Del</translation>
    </message>
    <message>
        <source>设为定期…</source>
        <translation>Make recurring…</translation>
    </message>
    <message>
        <source>把列表中选中的记录设为定期收支，到期时在首页等您确认</source>
        <translation>Make the chosen record a recurring entry; when due it waits on the home page for you to confirm</translation>
    </message>
    <message>
        <source>银行账户详细表</source>
        <translation>Bank account details</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>按银行账户</source>
        <translation>By account</translation>
    </message>
    <message>
        <source>cmdClose</source>
        <translation>cmdClose</translation>
    </message>
    <message>
        <source>银</source>
        <translation>B</translation>
    </message>
    <message>
        <source>银行记录</source>
        <translation>Bank records</translation>
    </message>
</context>
<context>
    <name>TBudgetPage</name>
    <message>
        <source>预算是每个支出项目每月的金额：从所选月份起一直有效，直到改动或结束。“合计”是整个月的预算，可以不设。首页显示本月的预算执行情况。</source>
        <translation>A budget is an amount per expense item and month: it holds from the chosen month on until it is changed or ended. &quot;Total&quot; is the budget for the whole month and may be left unset. The home page shows how this month stands against its budgets.</translation>
    </message>
    <message>
        <source>月份：</source>
        <translation>Month:</translation>
    </message>
    <message>
        <source>yyyy-MM</source>
        <translation>yyyy-MM</translation>
    </message>
    <message>
        <source>与上月相同</source>
        <translation>Same as last month</translation>
    </message>
    <message>
        <source>按去年同月实际</source>
        <translation>Actual of a year ago</translation>
    </message>
    <message>
        <source>项目</source>
        <translation>Item</translation>
    </message>
    <message>
        <source>本月预算</source>
        <translation>Budget</translation>
    </message>
    <message>
        <source>自</source>
        <translation>Since</translation>
    </message>
    <message>
        <source>上月实际</source>
        <translation>Last month</translation>
    </message>
    <message>
        <source>去年同月实际</source>
        <translation>A year ago</translation>
    </message>
    <message>
        <source>预算金额：</source>
        <translation>Budget:</translation>
    </message>
    <message>
        <source>从该月起设定</source>
        <translation>Set from this month on</translation>
    </message>
    <message>
        <source>从该月起结束</source>
        <translation>End from this month on</translation>
    </message>
    <message>
        <source>合计（整月）</source>
        <translation>Total (whole month)</translation>
    </message>
    <message>
        <source>请填写预算金额</source>
        <translation>Please fill in the budget</translation>
    </message>
    <message>
        <source>%1 的预算改为与上个月相同吗？这个月做过的改动会取消。</source>
        <translation>Make the budgets of %1 the same as the month before? The changes made in this month are taken back.</translation>
    </message>
    <message>
        <source>预算</source>
        <translation>Budget</translation>
    </message>
    <message>
        <source>把 %1 每个项目的预算设为去年同月的实际支出吗？去年同月没有支出的项目不变。</source>
        <translation>Set each item&apos;s budget for %1 to what it spent in the same month a year ago? Items that spent nothing then stay as they are.</translation>
    </message>
</context>
<context>
    <name>TBudgetPanel</name>
    <message>
        <source>预算</source>
        <translation>Budget</translation>
    </message>
    <message>
        <source>预算报告…</source>
        <translation>Budget report…</translation>
    </message>
    <message>
        <source>%1年%2月</source>
        <translation>%1-%2</translation>
    </message>
    <message>
        <source>全年</source>
        <translation>Whole year</translation>
    </message>
    <message>
        <source>项目</source>
        <translation>Item</translation>
    </message>
    <message>
        <source>已用</source>
        <translation>Spent</translation>
    </message>
    <message>
        <source>剩余</source>
        <translation>Remaining</translation>
    </message>
    <message>
        <source>按进度预计</source>
        <translation>Forecast</translation>
    </message>
    <message>
        <source>进度</source>
        <translation>Progress</translation>
    </message>
    <message>
        <source>合计</source>
        <translation>Total</translation>
    </message>
    <message>
        <source>已超出预算</source>
        <translation>Over budget</translation>
    </message>
    <message>
        <source>按目前的进度，本月将超出预算</source>
        <translation>At this pace the month will go over budget</translation>
    </message>
    <message>
        <source>在预算之内</source>
        <translation>Within budget</translation>
    </message>
    <message>
        <source>月份</source>
        <translation>Month</translation>
    </message>
    <message>
        <source>实际</source>
        <translation>Actual</translation>
    </message>
    <message>
        <source>差额</source>
        <translation>Difference</translation>
    </message>
    <message>
        <source>共计</source>
        <translation>Total</translation>
    </message>
</context>
<context>
    <name>TBudgetReportFm</name>
    <message>
        <source>预算报告</source>
        <translation>Budget report</translation>
    </message>
    <message>
        <source>年份：</source>
        <translation>Year:</translation>
    </message>
    <message>
        <source>导出为 CSV…</source>
        <translation>Export as CSV…</translation>
    </message>
    <message>
        <source>打印</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>表格</source>
        <translation>Table</translation>
    </message>
    <message>
        <source>图表</source>
        <translation>Chart</translation>
    </message>
    <message>
        <source>项目</source>
        <translation>Item</translation>
    </message>
    <message>
        <source>类别</source>
        <translation>Kind</translation>
    </message>
    <message>
        <source>%1年%2月</source>
        <translation>%1-%2</translation>
    </message>
    <message>
        <source>共计</source>
        <translation>Total</translation>
    </message>
    <message>
        <source>合计</source>
        <translation>Total</translation>
    </message>
    <message>
        <source>预算</source>
        <translation>Budget</translation>
    </message>
    <message>
        <source>实际</source>
        <translation>Actual</translation>
    </message>
    <message>
        <source>差额</source>
        <translation>Difference</translation>
    </message>
    <message>
        <source>%1年预算与实际</source>
        <translation>Budget and actual %1</translation>
    </message>
    <message>
        <source>%1月</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>%1年</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>预算执行表</source>
        <translation>Budget against actual</translation>
    </message>
    <message>
        <source>预算报告-%1</source>
        <translation>budget-report-%1</translation>
    </message>
</context>
<context>
    <name>TConnection</name>
    <message>
        <source>数据库文件已被恢复或压缩（另一个程序替换了它），刚才的修改没有保存。程序已打开新的数据库文件并重新读取了列表；您正在输入的记录仍在，请检查后再次保存。</source>
        <translation>The database file was restored or compacted (another program replaced it), so the last change was not saved. The new database file is open and the list was read again; the record you are entering is still there, check it and save again.</translation>
    </message>
    <message>
        <source>数据库正被另一个程序使用，这次操作没有完成。请稍候再试；若一直如此，请关闭正在使用这个数据库的其他程序。</source>
        <translation>Another program is using the database, so this was not done. Try again shortly; if it keeps happening, close the other program using this database.</translation>
    </message>
    <message>
        <source>数据库文件不能写入，这次操作没有保存。%1请检查数据库文件及其所在文件夹的写入权限。</source>
        <translation>The database file cannot be written, so this was not saved. %1Check the write permissions of the database file and its folder.</translation>
    </message>
    <message>
        <source>磁盘已满，这次操作没有保存。请腾出磁盘空间后再试。</source>
        <translation>The disk is full, so this was not saved. Free some disk space and try again.</translation>
    </message>
    <message>
        <source>这个文件不是 Kestrava 的数据库，或者已经损坏。%1请检查数据库文件，或在“选项”中从备份恢复。</source>
        <translation>This file is not a Kestrava database, or it is damaged. %1Check the database file, or restore from a backup in Options.</translation>
    </message>
    <message>
        <source>数据库文件已损坏。请在“选项”中从备份恢复数据库。</source>
        <translation>The database file is damaged. Restore the database from a backup in Options.</translation>
    </message>
    <message>
        <source>无法打开数据库文件。%1请检查文件是否还在，以及是否有权限读写它。</source>
        <translation>The database file cannot be opened. %1Check that the file is still there and that you may read and write it.</translation>
    </message>
    <message>
        <source>读写数据库文件时出错，这次操作没有完成。%1请检查磁盘和数据库文件，然后再试。</source>
        <translation>Reading or writing the database file failed, so this was not done. %1Check the disk and the database file, then try again.</translation>
    </message>
    <message>
        <source>数据库拒绝了这些数据，没有保存。请检查输入的内容，例如长度和必填项。</source>
        <translation>The database refused this data; nothing was saved. Check what you entered, such as lengths and required fields.</translation>
    </message>
    <message>
        <source>数据库操作失败，这次操作没有完成。请再试一次；若问题仍在，请检查数据库文件。</source>
        <translation>The database operation failed, so this was not done. Try once more; if the problem stays, check the database file.</translation>
    </message>
    <message>
        <source>（</source>
        <translation> (</translation>
    </message>
    <message>
        <source>）</source>
        <translation>)</translation>
    </message>
    <message>
        <source>数据库文件“%1”在程序运行时被删除或移走了。</source>
        <translation>The database file &quot;%1&quot; was deleted or moved while the program was running.</translation>
    </message>
    <message>
        <source>数据库文件“%1”是只读的。</source>
        <translation>The database file &quot;%1&quot; is read-only.</translation>
    </message>
    <message>
        <source>存放数据库的文件夹“%1”是只读的。</source>
        <translation>The database folder &quot;%1&quot; is read-only.</translation>
    </message>
    <message>
        <source>数据库文件已损坏，为保护您的数据，程序不会再写入它。请用“恢复”从备份恢复数据库。

</source>
        <translation>The database file is damaged; to protect your data the program will not write to it any more. Use Restore to restore the database from a backup.

</translation>
    </message>
</context>
<context>
    <name>TDataSet</name>
    <message>
        <source>这条记录在读取之后已被另一个正在运行的 Kestrava 修改，您的修改没有保存。列表已重新读取：您改动的内容仍在，其余各项显示对方修改后的值；可以再次保存或撤销</source>
        <translation>Another running Kestrava changed this record after it was read, so your change was not saved. The list was read again: your changes are still there, the other fields show the other change; you can save again or cancel</translation>
    </message>
    <message>
        <source>这条记录在读取之后已被另一个正在运行的 Kestrava 删除，您的修改没有保存。列表已重新读取；您的输入仍在，再次保存将把它作为新记录添加，也可以撤销</source>
        <translation>Another running Kestrava deleted this record after it was read, so your change was not saved. The list was read again; your input is still there: saving again adds it as a new record, or you can cancel</translation>
    </message>
    <message>
        <source>这条记录在读取之后已被另一个正在运行的 Kestrava 修改，没有删除。列表已重新读取，请查看后再决定是否删除</source>
        <translation>Another running Kestrava changed this record after it was read, so it was not deleted. The list was read again; look at it before deciding to delete</translation>
    </message>
    <message>
        <source>这条记录在读取之后已被另一个正在运行的 Kestrava 删除。列表已重新读取</source>
        <translation>Another running Kestrava deleted this record after it was read. The list was read again</translation>
    </message>
</context>
<context>
    <name>TDateEdit</name>
    <message>
        <source>今天</source>
        <translation>today</translation>
    </message>
    <message>
        <source>昨天</source>
        <translation>yesterday</translation>
    </message>
</context>
<context>
    <name>TDueListPanel</name>
    <message>
        <source>待确认的定期收支</source>
        <translation>Recurring entries to confirm</translation>
    </message>
    <message>
        <source>日期</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>类别</source>
        <translation>Kind</translation>
    </message>
    <message>
        <source>人员</source>
        <translation>Person</translation>
    </message>
    <message>
        <source>项目</source>
        <translation>Item</translation>
    </message>
    <message>
        <source>金额</source>
        <translation>Amount</translation>
    </message>
    <message>
        <source>备注</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>全部确认</source>
        <translation>Confirm all</translation>
    </message>
    <message>
        <source>跳过</source>
        <translation>Skip</translation>
    </message>
    <message>
        <source>推迟到</source>
        <translation>Postpone to</translation>
    </message>
    <message>
        <source>（原 %1）</source>
        <translation> (was %1)</translation>
    </message>
    <message>
        <source>每次询问金额：请填写本次金额</source>
        <translation>Amount asked each time: please fill in this amount</translation>
    </message>
    <message>
        <source>待确认的定期收支（%1 笔）</source>
        <translation>Recurring entries to confirm (%1)</translation>
    </message>
    <message>
        <source>第 %1 行（%2）的金额还没有填写。</source>
        <translation>The amount on line %1 (%2) is not filled in yet.</translation>
    </message>
</context>
<context>
    <name>TExportFm</name>
    <message>
        <source>导出</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>格式</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>QIF（其他记账软件）</source>
        <translation>QIF (other finance programs)</translation>
    </message>
    <message>
        <source>CSV（每个账本一个文件）</source>
        <translation>CSV (one file per ledger)</translation>
    </message>
    <message>
        <source>HomeBank 文件（.xhb）</source>
        <translation>HomeBank file (.xhb)</translation>
    </message>
    <message>
        <source>导出…</source>
        <translation>Export…</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>QIF 文件 (*.qif)</source>
        <translation>QIF files (*.qif)</translation>
    </message>
    <message>
        <source>CSV 文件 (*.csv)</source>
        <translation>CSV files (*.csv)</translation>
    </message>
    <message>
        <source>HomeBank 文件 (*.xhb)</source>
        <translation>HomeBank files (*.xhb)</translation>
    </message>
    <message>
        <source>一个文件，多数记账软件都能读入：收入和支出记在“现金”账户，项目成为分类（分收入、支出），人员成为收款人，备注成为说明；每个银行卡号一个账户，存入和取出记为与“现金”之间的转账。没有日期的记录不能写入。</source>
        <translation>One file that most finance programs read: incomes and payouts go to a &quot;Cash&quot; account, items become categories (income or expense), family members become payees and notes memos; each bank card gets an account of its own, with deposits and withdrawals as transfers to and from &quot;Cash&quot;. Records without a date cannot be written.</translation>
    </message>
    <message>
        <source>每个账本一个文件（名称-收入.csv、名称-支出.csv、名称-银行.csv），每条记录的每一项都在，电子表格可以直接打开。</source>
        <translation>One file per ledger (name-Income.csv, name-Expense.csv, name-Bank.csv) with every field of every record, ready for a spreadsheet.</translation>
    </message>
    <message>
        <source>HomeBank 的账本文件：账户、收款人（人员）、分类（项目）和每条记录；银行的存入和取出记为转账。没有日期的记录不能写入。</source>
        <translation>A HomeBank file: accounts, payees (family members), categories (items) and every record; bank deposits and withdrawals become transfers. Records without a date cannot be written.</translation>
    </message>
    <message>
        <source>已导出 %1 条记录到：
%2</source>
        <translation>Exported %1 records to:
%2</translation>
    </message>
    <message>
        <source>%1 条没有日期的记录未能写入（CSV 导出保留它们）。</source>
        <translation>%1 records without a date could not be written (the CSV export keeps them).</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
</context>
<context>
    <name>TFindFm</name>
    <message>
        <source>查找</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>查找(&amp;F)：</source>
        <translation>&amp;Find:</translation>
    </message>
    <message>
        <source>备注、人员、项目或卡号中的文字，多个词用空格分开</source>
        <translation>Text in note, person, item or card number; separate several words with spaces</translation>
    </message>
    <message>
        <source>账本：</source>
        <translation>Ledger:</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>收入</source>
        <translation>Income</translation>
    </message>
    <message>
        <source>支出</source>
        <translation>Expense</translation>
    </message>
    <message>
        <source>银行</source>
        <translation>Bank</translation>
    </message>
    <message>
        <source>日期：</source>
        <translation>Date:</translation>
    </message>
    <message>
        <source>任意</source>
        <translation>Any</translation>
    </message>
    <message>
        <source>本月</source>
        <translation>This month</translation>
    </message>
    <message>
        <source>上月</source>
        <translation>Last month</translation>
    </message>
    <message>
        <source>今年</source>
        <translation>This year</translation>
    </message>
    <message>
        <source>去年</source>
        <translation>Last year</translation>
    </message>
    <message>
        <source>yyyy-MM-dd</source>
        <translation>yyyy-MM-dd</translation>
    </message>
    <message>
        <source>至</source>
        <translation>to</translation>
    </message>
    <message>
        <source>金额：</source>
        <translation>Amount:</translation>
    </message>
    <message>
        <source>人员：</source>
        <translation>Person:</translation>
    </message>
    <message>
        <source>项目：</source>
        <translation>Item:</translation>
    </message>
    <message>
        <source>导出为 CSV…</source>
        <translation>Export as CSV…</translation>
    </message>
    <message>
        <source>cmdClose</source>
        <translation>cmdClose</translation>
    </message>
    <message>
        <source>日期</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>账本</source>
        <translation>Ledger</translation>
    </message>
    <message>
        <source>人员</source>
        <translation>Person</translation>
    </message>
    <message>
        <source>项目</source>
        <translation>Item</translation>
    </message>
    <message>
        <source>金额</source>
        <translation>Amount</translation>
    </message>
    <message>
        <source>备注</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>查找结果</source>
        <translation>Find results</translation>
    </message>
    <message>
        <source>输入要查找的文字，或选择条件</source>
        <translation>Type the text to find, or choose conditions</translation>
    </message>
    <message>
        <source>正在统计…</source>
        <translation>Counting…</translation>
    </message>
    <message>
        <source>共 %1 条</source>
        <translation>%1 records</translation>
    </message>
    <message>
        <source>%1 %2 条，合计 %3</source>
        <translation>%1: %2 records, total %3</translation>
    </message>
    <message>
        <source>列出最新的 %1 条</source>
        <translation>the latest %1 listed</translation>
    </message>
    <message>
        <source>；</source>
        <translation>; </translation>
    </message>
    <message>
        <source>无法统计：%1</source>
        <translation>Cannot count: %1</translation>
    </message>
    <message>
        <source>无法打开这条记录：它已被删除，或编辑窗口中有尚未保存的记录。</source>
        <translation>Cannot open this record: it was deleted, or the editor holds a record not yet saved.</translation>
    </message>
    <message>
        <source>%1（已不在列表中）</source>
        <translation>%1 (no longer listed)</translation>
    </message>
    <message>
        <source>账户：</source>
        <translation>Account:</translation>
    </message>
    <message>
        <source>余额 %1</source>
        <translation>balance %1</translation>
    </message>
    <message>
        <source>%1年%2月</source>
        <translation>%1-%2</translation>
    </message>
    <message>
        <source>%1年</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>%1 至 %2</source>
        <translation>%1 to %2</translation>
    </message>
    <message>
        <source>%1 起</source>
        <translation>from %1</translation>
    </message>
    <message>
        <source>至 %1</source>
        <translation>to %1</translation>
    </message>
</context>
<context>
    <name>THomepageFm</name>
    <message>
        <source>主页</source>
        <translation>Home</translation>
    </message>
    <message>
        <source>想查看的日期 </source>
        <translation>Year to show </translation>
    </message>
    <message>
        <source>年</source>
        <translation>year</translation>
    </message>
    <message>
        <source>查看</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>统计总表</source>
        <translation>Summary</translation>
    </message>
    <message>
        <source>银行账户统计表</source>
        <translation>Bank accounts</translation>
    </message>
    <message>
        <source>表格</source>
        <translation>Table</translation>
    </message>
    <message>
        <source>显示统计表格</source>
        <translation>Show the tables</translation>
    </message>
    <message>
        <source>图表</source>
        <translation>Charts</translation>
    </message>
    <message>
        <source>以图表显示收支与银行余额</source>
        <translation>Show income, expenses and bank balances as charts</translation>
    </message>
    <message>
        <source>打印</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>打印或保存为 PDF</source>
        <translation>Print or save as PDF</translation>
    </message>
    <message>
        <source>收入统计表</source>
        <translation>Income by month</translation>
    </message>
    <message>
        <source>支出统计表</source>
        <translation>Expenses by month</translation>
    </message>
    <message>
        <source>cmdClose</source>
        <translation>cmdClose</translation>
    </message>
    <message>
        <source>统计日期</source>
        <translation>Period</translation>
    </message>
    <message>
        <source>共计</source>
        <translation>Total</translation>
    </message>
    <message>
        <source>%1年%2月</source>
        <translation>%1-%2</translation>
    </message>
    <message>
        <source>%1年每月收入与支出</source>
        <translation>%1: income and expenses by month</translation>
    </message>
    <message>
        <source>%1月</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>收入</source>
        <translation>Income</translation>
    </message>
    <message>
        <source>支出</source>
        <translation>Expense</translation>
    </message>
    <message>
        <source>%1年支出构成</source>
        <translation>%1: where the money went</translation>
    </message>
    <message>
        <source>银行账户余额</source>
        <translation>Bank account balances</translation>
    </message>
    <message>
        <source>帐户余额</source>
        <translation>Balance</translation>
    </message>
    <message>
        <source>打印预览…</source>
        <translation>Print preview…</translation>
    </message>
    <message>
        <source>保存为 PDF…</source>
        <translation>Save as PDF…</translation>
    </message>
    <message>
        <source>家庭收支年度统计</source>
        <translation>Household income and expenses for the year</translation>
    </message>
    <message>
        <source>%1年</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>银行帐户名称</source>
        <translation>Bank account</translation>
    </message>
    <message>
        <source>统计项目</source>
        <translation>Figure</translation>
    </message>
    <message>
        <source>金额</source>
        <translation>Amount</translation>
    </message>
    <message>
        <source>%1年收入</source>
        <translation>Income %1</translation>
    </message>
    <message>
        <source>%1年支出</source>
        <translation>Expenses %1</translation>
    </message>
    <message>
        <source>%1年余额</source>
        <translation>Balance %1</translation>
    </message>
    <message>
        <source>总收入</source>
        <translation>Total income</translation>
    </message>
    <message>
        <source>总支出</source>
        <translation>Total expenses</translation>
    </message>
    <message>
        <source>总余额</source>
        <translation>Total balance</translation>
    </message>
    <message>
        <source>星期日</source>
        <translation>Sun</translation>
    </message>
    <message>
        <source>星期一</source>
        <translation>Mon</translation>
    </message>
    <message>
        <source>星期二</source>
        <translation>Tue</translation>
    </message>
    <message>
        <source>星期三</source>
        <translation>Wed</translation>
    </message>
    <message>
        <source>星期四</source>
        <translation>Thu</translation>
    </message>
    <message>
        <source>星期五</source>
        <translation>Fri</translation>
    </message>
    <message>
        <source>星期六</source>
        <translation>Sat</translation>
    </message>
    <message>
        <source>今天：%1  %2</source>
        <translation>Today:%1  %2</translation>
    </message>
</context>
<context>
    <name>TImportFm</name>
    <message>
        <source>导入账单</source>
        <translation>Import bill</translation>
    </message>
    <message>
        <source>账单文件：</source>
        <translation>Bill file:</translation>
    </message>
    <message>
        <source>选择文件…</source>
        <translation>Choose file…</translation>
    </message>
    <message>
        <source>格式：</source>
        <translation>Format:</translation>
    </message>
    <message>
        <source>（未选择文件）</source>
        <translation>(no file chosen)</translation>
    </message>
    <message>
        <source>列映射方案：</source>
        <translation>Column mapping:</translation>
    </message>
    <message>
        <source>新建方案…</source>
        <translation>New mapping…</translation>
    </message>
    <message>
        <source>家庭成员：</source>
        <translation>Family member:</translation>
    </message>
    <message>
        <source>其余支出归入：</source>
        <translation>Other expenses go to:</translation>
    </message>
    <message>
        <source>其余收入归入：</source>
        <translation>Other income goes to:</translation>
    </message>
    <message>
        <source>项目规则…</source>
        <translation>Item rules…</translation>
    </message>
    <message>
        <source>color: #b00000;</source>
        <translation>color: #b00000;</translation>
    </message>
    <message>
        <source>导入</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>导入记录</source>
        <translation>Imports</translation>
    </message>
    <message>
        <source>撤销这次导入</source>
        <translation>Undo this import</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>导入时间</source>
        <translation>Imported</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>格式</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>家庭成员</source>
        <translation>Family</translation>
    </message>
    <message>
        <source>导入笔数</source>
        <translation>Records</translation>
    </message>
    <message>
        <source>撤销时间</source>
        <translation>Undone</translation>
    </message>
    <message>
        <source>自动识别</source>
        <translation>Recognise</translation>
    </message>
    <message>
        <source>无法读取</source>
        <translation>Cannot read</translation>
    </message>
    <message>
        <source>（压缩包内的 %1）</source>
        <translation> (%1 in the archive)</translation>
    </message>
    <message>
        <source>%1，%2 行</source>
        <translation>%1, %2 lines</translation>
    </message>
    <message>
        <source>将导入：支出 %1 笔，共 %2 元；收入 %3 笔，共 %4 元</source>
        <translation>To import: %1 expenses, %2 yuan in all; %3 income, %4 yuan in all</translation>
    </message>
    <message>
        <source>请先在“选项”中输入家庭成员，再选择这份账单属于谁。</source>
        <translation>Enter the family members in Options first, then choose whose bill this is.</translation>
    </message>
    <message>
        <source>已导入 %1 条记录。</source>
        <translation>Imported %1 records.</translation>
    </message>
    <message>
        <source>请先在导入记录中选择要撤销的一次导入。</source>
        <translation>First choose the import to undo in the list of imports.</translation>
    </message>
    <message>
        <source>这次导入已经撤销过了。</source>
        <translation>This import was already undone.</translation>
    </message>
    <message>
        <source>撤销 %1 导入的“%2”？这次导入存入的记录将被删除（移到回收站），导入后改动过的记录会保留。</source>
        <translation>Undo the import of &quot;%2&quot; made %1? Its records are deleted (moved to the trash); records changed since are kept.</translation>
    </message>
    <message>
        <source>已删除 %1 条记录。</source>
        <translation>Deleted %1 records.</translation>
    </message>
    <message>
        <source>它们在回收站中，编辑 → 撤销删除 (Ctrl+Z) 可以一次全部还原。</source>
        <translation> They are in the trash; Edit → Undo delete (Ctrl+Z) brings them all back.</translation>
    </message>
    <message>
        <source>
%1 条记录导入后已被删除。</source>
        <translation>
%1 records were deleted after the import.</translation>
    </message>
    <message>
        <source>
以下 %1 条记录导入后被改动过，已保留：
</source>
        <translation>
These %1 records were changed after the import and are kept:
</translation>
    </message>
    <message>
        <source>选“是”按“月/日/年”读取，选“否”按“日/月/年”读取。</source>
        <translation>Choose &quot;Yes&quot; to read them as month/day/year, &quot;No&quot; as day/month/year.</translation>
    </message>
    <message>
        <source>人员取自收款人</source>
        <translation>Person from payee</translation>
    </message>
    <message>
        <source>其他软件的文件中，每行的收款人就是这笔账的人员；收款人为空或超过 10 个字的行归入左边选的家庭成员。</source>
        <translation>In another program&apos;s file, each row&apos;s payee is the person of the record; rows whose payee is empty or longer than 10 characters go to the family member chosen on the left.</translation>
    </message>
    <message>
        <source>；银行 %1 笔，存入 %2 元，取出 %3 元</source>
        <translation>; bank %1 records, deposits %2, withdrawals %3</translation>
    </message>
    <message>
        <source>将新建：%1</source>
        <translation>Will create: %1</translation>
    </message>
    <message>
        <source>导入这些记录要先新建：%1。
新建它们并导入吗？选“否”什么也不新建，也不导入。</source>
        <translation>Importing these records first needs: %1.
Create them and import? “No” creates nothing and imports nothing.</translation>
    </message>
    <message>
        <source>账单文件|*.csv;*.xlsx;*.zip|其他软件的文件|*.qif;*.ofx;*.qfx;*.xhb;*.gnucash;*.mmb|所有文件|*</source>
        <translation>Bill files|*.csv;*.xlsx;*.zip|Other programs&apos; files|*.qif;*.ofx;*.qfx;*.xhb;*.gnucash;*.mmb|All files|*</translation>
    </message>
    <message>
        <source>……共 %1 项（%2）</source>
        <translation>… %1 in all (%2)</translation>
    </message>
</context>
<context>
    <name>TImportProfileFm</name>
    <message>
        <source>列映射方案</source>
        <translation>Column mapping</translation>
    </message>
    <message>
        <source>按表头的文字填写各列。金额可以是一列（正数为收入，负数为支出），也可以是收入、支出两列。</source>
        <translation>Name each column as its header reads. The amount is one column (positive for income, negative for expenses) or two columns, income and expense.</translation>
    </message>
    <message>
        <source>方案名称：</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>表头前跳过的行数：</source>
        <translation>Lines before the header:</translation>
    </message>
    <message>
        <source>编码：</source>
        <translation>Encoding:</translation>
    </message>
    <message>
        <source>日期列：</source>
        <translation>Date column:</translation>
    </message>
    <message>
        <source>时间列：</source>
        <translation>Time column:</translation>
    </message>
    <message>
        <source>金额列（有正负）：</source>
        <translation>Amount column (±):</translation>
    </message>
    <message>
        <source>收入列：</source>
        <translation>Income column:</translation>
    </message>
    <message>
        <source>支出列：</source>
        <translation>Expense column:</translation>
    </message>
    <message>
        <source>交易对方列：</source>
        <translation>Counterparty column:</translation>
    </message>
    <message>
        <source>备注列：</source>
        <translation>Note column:</translation>
    </message>
    <message>
        <source>流水号列：</source>
        <translation>Serial no. column:</translation>
    </message>
    <message>
        <source>日期格式：</source>
        <translation>Date format:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>自动</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>请填写方案名称、日期列，以及金额列或收入、支出两列。</source>
        <translation>Fill in the name, the date column, and the amount column or both the income and expense columns.</translation>
    </message>
</context>
<context>
    <name>TImportRulesFm</name>
    <message>
        <source>项目规则</source>
        <translation>Item rules</translation>
    </message>
    <message>
        <source>字段含有关键词的账单行归入所写的项目；几条规则都符合时，优先级数字小的先用。字段写“交易对方”“商品说明”或“交易分类”，账目写“支出”或“收入”。</source>
        <translation>A bill line whose field holds the keyword goes to the rule&apos;s item; where several rules fit, the smaller priority wins. Field: &quot;Counterparty&quot;, &quot;Goods&quot; or &quot;Category&quot;; ledger: &quot;Expense&quot; or &quot;Income&quot;.</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>交易对方</source>
        <translation>Counterparty</translation>
    </message>
    <message>
        <source>商品说明</source>
        <translation>Goods</translation>
    </message>
    <message>
        <source>交易分类</source>
        <translation>Category</translation>
    </message>
    <message>
        <source>优先级</source>
        <translation>Priority</translation>
    </message>
    <message>
        <source>字段</source>
        <translation>Field</translation>
    </message>
    <message>
        <source>关键词</source>
        <translation>Keyword</translation>
    </message>
    <message>
        <source>账目</source>
        <translation>Ledger</translation>
    </message>
    <message>
        <source>项目</source>
        <translation>Item</translation>
    </message>
    <message>
        <source>支出</source>
        <translation>Expense</translation>
    </message>
    <message>
        <source>收入</source>
        <translation>Income</translation>
    </message>
    <message>
        <source>第 %1 条规则不完整：优先级写数字，字段写“交易对方”“商品说明”或“交易分类”，账目写“支出”或“收入”，关键词和项目不能为空。</source>
        <translation>Rule %1 is incomplete: the priority is a number, the field &quot;Counterparty&quot;, &quot;Goods&quot; or &quot;Category&quot;, the ledger &quot;Expense&quot; or &quot;Income&quot;, and keyword and item must not be empty.</translation>
    </message>
    <message>
        <source>从其他软件的文件导入时，为各个类别选的项目按软件记住：同一软件的下一个文件，这个类别的行归入同一项目（上面的规则优先）。忘记一条，下次就重新决定。</source>
        <translation>The items chosen for the categories of another program&apos;s files are remembered per program: in that program&apos;s next file, the category&apos;s rows go under the same item (the rules above come first). Forget one, and it is decided anew next time.</translation>
    </message>
    <message>
        <source>忘记所选</source>
        <translation>Forget selected</translation>
    </message>
    <message>
        <source>软件</source>
        <translation>Program</translation>
    </message>
    <message>
        <source>类别</source>
        <translation>Category</translation>
    </message>
</context>
<context>
    <name>TIncomeFm</name>
    <message>
        <source>Income</source>
        <translation>Income</translation>
    </message>
    <message>
        <source>请在这里填写收入情况：</source>
        <translation>Enter income here:</translation>
    </message>
    <message>
        <source>日期</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>人员</source>
        <translation>Person</translation>
    </message>
    <message>
        <source>项目</source>
        <translation>Item</translation>
    </message>
    <message>
        <source>金额</source>
        <translation>Amount</translation>
    </message>
    <message>
        <source>备注</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>Btn_New</source>
        <translation>Btn_New</translation>
    </message>
    <message>
        <source>Btn_Edit</source>
        <translation>Btn_Edit</translation>
    </message>
    <message>
        <source>Btn_Del</source>
        <translation>Btn_Del</translation>
    </message>
    <message>
        <source>设为定期…</source>
        <translation>Make recurring…</translation>
    </message>
    <message>
        <source>把列表中选中的记录设为定期收支，到期时在首页等您确认</source>
        <translation>Make the chosen record a recurring entry; when due it waits on the home page for you to confirm</translation>
    </message>
    <message>
        <source>收入列表</source>
        <translation>Income list</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>按月份</source>
        <translation>By month</translation>
    </message>
    <message>
        <source>年</source>
        <translation>year</translation>
    </message>
    <message>
        <source>01</source>
        <translation>01</translation>
    </message>
    <message>
        <source>02</source>
        <translation>02</translation>
    </message>
    <message>
        <source>03</source>
        <translation>03</translation>
    </message>
    <message>
        <source>04</source>
        <translation>04</translation>
    </message>
    <message>
        <source>05</source>
        <translation>05</translation>
    </message>
    <message>
        <source>06</source>
        <translation>06</translation>
    </message>
    <message>
        <source>07</source>
        <translation>07</translation>
    </message>
    <message>
        <source>08</source>
        <translation>08</translation>
    </message>
    <message>
        <source>09</source>
        <translation>09</translation>
    </message>
    <message>
        <source>10</source>
        <translation>10</translation>
    </message>
    <message>
        <source>11</source>
        <translation>11</translation>
    </message>
    <message>
        <source>12</source>
        <translation>12</translation>
    </message>
    <message>
        <source>月</source>
        <translation>month</translation>
    </message>
    <message>
        <source>cmdClose</source>
        <translation>cmdClose</translation>
    </message>
    <message>
        <source>收</source>
        <translation>I</translation>
    </message>
</context>
<context>
    <name>TLedgerEditor</name>
    <message>
        <source>新建</source>
        <translation>New</translation>
    </message>
    <message>
        <source>新建 (Ctrl+N)</source>
        <translation>New (Ctrl+N)</translation>
    </message>
    <message>
        <source>修改</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>修改 (Ctrl+E)</source>
        <translation>Edit (Ctrl+E)</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>删除 (在列表中按 Delete)</source>
        <translation>Delete (Delete in the list)</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>保存 (Ctrl+S 或 Ctrl+Enter；在备注中按 Enter)</source>
        <translation>Save (Ctrl+S or Ctrl+Enter; Enter in the note)</translation>
    </message>
    <message>
        <source>撤销</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>撤销 (Esc)</source>
        <translation>Cancel (Esc)</translation>
    </message>
    <message>
        <source>数据信息不全</source>
        <translation>Incomplete data</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>已移到回收站；编辑 → 撤销删除 (Ctrl+Z) 可以还原</source>
        <translation>Moved to the trash; Edit → Undo delete (Ctrl+Z) brings it back</translation>
    </message>
    <message>
        <source>真的删除吗?</source>
        <translation>Really delete?</translation>
    </message>
    <message>
        <source>
删除的记录移到回收站，可以从那里还原。
</source>
        <translation>
Deleted records go to the trash and can be restored from there.
</translation>
    </message>
    <message>
        <source>
%1：%2</source>
        <translation>
%1: %2</translation>
    </message>
    <message>
        <source>日期</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>人员</source>
        <translation>Person</translation>
    </message>
    <message>
        <source>项目</source>
        <translation>Item</translation>
    </message>
    <message>
        <source>金额</source>
        <translation>Amount</translation>
    </message>
    <message>
        <source>备注</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>按 F5 重新读取列表；按 Delete 删除选中的记录</source>
        <translation>F5 reads the list again; Delete deletes the chosen record</translation>
    </message>
    <message>
        <source>放弃正在输入的内容吗?</source>
        <translation>Discard what you are entering?</translation>
    </message>
</context>
<context>
    <name>TMainFm</name>
    <message>
        <source>Kestrava</source>
        <translation>Kestrava</translation>
    </message>
    <message>
        <source>color: #ff0000;</source>
        <translation>color: #ff0000;</translation>
    </message>
    <message>
        <source>color: #0000ff;</source>
        <translation>color: #0000ff;</translation>
    </message>
    <message>
        <source>文件(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>编辑 (&amp;E)</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>应用(&amp;A)</source>
        <translation>&amp;Apps</translation>
    </message>
    <message>
        <source>工具(T)</source>
        <translation>&amp;Tools</translation>
    </message>
    <message>
        <source>帮助(H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>剪切</source>
        <translation>Cut</translation>
    </message>
    <message>
        <source>Ctrl+X</source>
        <translation>Ctrl+X</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Ctrl+C</source>
        <translation>Ctrl+C</translation>
    </message>
    <message>
        <source>粘贴</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>Ctrl+V</source>
        <translation>Ctrl+V</translation>
    </message>
    <message>
        <source>主页</source>
        <translation>Home</translation>
    </message>
    <message>
        <source>收入</source>
        <translation>Income</translation>
    </message>
    <message>
        <source>支出</source>
        <translation>Expense</translation>
    </message>
    <message>
        <source>银行账户</source>
        <translation>Bank</translation>
    </message>
    <message>
        <source>选项</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>导入账单…</source>
        <translation>Import bill…</translation>
    </message>
    <message>
        <source>关于</source>
        <translation>About</translation>
    </message>
    <message>
        <source>更多精品软件</source>
        <translation>More software</translation>
    </message>
    <message>
        <source>查找</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>撤销删除</source>
        <translation>Undo delete</translation>
    </message>
    <message>
        <source>回收站</source>
        <translation>Trash</translation>
    </message>
    <message>
        <source>就绪</source>
        <translation>Ready</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>首次使用吧,请您先输入收、支项目及家庭成员。</source>
        <translation>First use? Please enter the income and expense items and the family members first.</translation>
    </message>
    <message>
        <source>正打开主页表单...</source>
        <translation>Opening the home page...</translation>
    </message>
    <message>
        <source>正打开收入编辑表单...</source>
        <translation>Opening the income editor...</translation>
    </message>
    <message>
        <source>正打开支出编辑表单...</source>
        <translation>Opening the expense editor...</translation>
    </message>
    <message>
        <source>正打开银行卡编辑表单...</source>
        <translation>Opening the bank editor...</translation>
    </message>
    <message>
        <source>正打开查找表单...</source>
        <translation>Opening Find...</translation>
    </message>
    <message>
        <source>已还原 %1 条删除的记录</source>
        <translation>Restored %1 deleted records</translation>
    </message>
    <message>
        <source>回收站是空的，没有可撤销的删除</source>
        <translation>The trash is empty; there is no deletion to undo</translation>
    </message>
    <message>
        <source>导出…</source>
        <translation>Export…</translation>
    </message>
    <message>
        <source>手机记账…</source>
        <translation>Phone entry…</translation>
    </message>
    <message>
        <source>手机记账没有开启：%1</source>
        <translation>Phone entry is not on: %1</translation>
    </message>
    <message>
        <source>收支分析</source>
        <translation>Periods side by side</translation>
    </message>
</context>
<context>
    <name>TPayoutFm</name>
    <message>
        <source>Payout</source>
        <translation>Payout</translation>
    </message>
    <message>
        <source>请在这里填写支出情况：</source>
        <translation>Enter expenses here:</translation>
    </message>
    <message>
        <source>编辑单个记录</source>
        <translation>One record</translation>
    </message>
    <message>
        <source>日期</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>人员</source>
        <translation>Person</translation>
    </message>
    <message>
        <source>项目</source>
        <translation>Item</translation>
    </message>
    <message>
        <source>金额</source>
        <translation>Amount</translation>
    </message>
    <message>
        <source>备注</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>Btn_New</source>
        <translation>Btn_New</translation>
    </message>
    <message>
        <source>Btn_Edit</source>
        <translation>Btn_Edit</translation>
    </message>
    <message>
        <source>Btn_Del</source>
        <translation>Btn_Del</translation>
    </message>
    <message>
        <source>设为定期…</source>
        <translation>Make recurring…</translation>
    </message>
    <message>
        <source>把列表中选中的记录设为定期收支，到期时在首页等您确认</source>
        <translation>Make the chosen record a recurring entry; when due it waits on the home page for you to confirm</translation>
    </message>
    <message>
        <source>编辑多个记录</source>
        <translation>Many records</translation>
    </message>
    <message>
        <source>新建批量</source>
        <translation>New batch</translation>
    </message>
    <message>
        <source>保存全部</source>
        <translation>Save all</translation>
    </message>
    <message>
        <source>撤销</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>按天显示支出列表</source>
        <translation>Expenses by day</translation>
    </message>
    <message>
        <source>选择要查看的月份</source>
        <translation>Month to show</translation>
    </message>
    <message>
        <source>年</source>
        <translation>year</translation>
    </message>
    <message>
        <source>01</source>
        <translation>01</translation>
    </message>
    <message>
        <source>02</source>
        <translation>02</translation>
    </message>
    <message>
        <source>03</source>
        <translation>03</translation>
    </message>
    <message>
        <source>04</source>
        <translation>04</translation>
    </message>
    <message>
        <source>05</source>
        <translation>05</translation>
    </message>
    <message>
        <source>06</source>
        <translation>06</translation>
    </message>
    <message>
        <source>07</source>
        <translation>07</translation>
    </message>
    <message>
        <source>08</source>
        <translation>08</translation>
    </message>
    <message>
        <source>09</source>
        <translation>09</translation>
    </message>
    <message>
        <source>10</source>
        <translation>10</translation>
    </message>
    <message>
        <source>11</source>
        <translation>11</translation>
    </message>
    <message>
        <source>12</source>
        <translation>12</translation>
    </message>
    <message>
        <source>月</source>
        <translation>month</translation>
    </message>
    <message>
        <source>显示</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>打印预览按天显示的支出列表</source>
        <translation>Print preview of the expenses by day</translation>
    </message>
    <message>
        <source>打印…</source>
        <translation>Print…</translation>
    </message>
    <message>
        <source>支出列表</source>
        <translation>Expense list</translation>
    </message>
    <message>
        <source>全部</source>
        <translation>All</translation>
    </message>
    <message>
        <source>按月份查看</source>
        <translation>View by month</translation>
    </message>
    <message>
        <source>cmdClose</source>
        <translation>cmdClose</translation>
    </message>
    <message>
        <source>统计日期</source>
        <translation>Period</translation>
    </message>
    <message>
        <source>共计</source>
        <translation>Total</translation>
    </message>
    <message>
        <source>数据信息不全</source>
        <translation>Incomplete data</translation>
    </message>
    <message>
        <source>支</source>
        <translation>E</translation>
    </message>
    <message>
        <source>显</source>
        <translation>S</translation>
    </message>
    <message>
        <source>每日支出</source>
        <translation>Daily expenses</translation>
    </message>
    <message>
        <source>每日支出-</source>
        <translation>Daily expenses-</translation>
    </message>
    <message>
        <source>打印</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>没有可打印的每日支出：请先选择年份和月份，再按“显示”。</source>
        <translation>No daily expenses to print: choose the year and month first, then press Show.</translation>
    </message>
    <message>
        <source>正在计算,请稍等...</source>
        <translation>Calculating, please wait...</translation>
    </message>
    <message>
        <source>就绪</source>
        <translation>Ready</translation>
    </message>
    <message>
        <source>%1年%2月</source>
        <translation>%1-%2</translation>
    </message>
    <message>
        <source>%1年%2月%3日</source>
        <translation>%1-%2-%3</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>放弃这个批量吗？已填写的金额不会保存。</source>
        <translation>Discard this batch? The amounts filled in are not saved.</translation>
    </message>
    <message>
        <source>第%1行（%2）：金额“%3”不是数字</source>
        <translation>Line %1 (%2): the amount &quot;%3&quot; is not a number</translation>
    </message>
    <message>
        <source>日期“%1”不是有效的日期（yyyy-MM-dd）</source>
        <translation>The date &quot;%1&quot; is not a valid date (yyyy-MM-dd)</translation>
    </message>
    <message>
        <source>人员“%1”超过 %2 个字</source>
        <translation>The person &quot;%1&quot; is longer than %2 characters</translation>
    </message>
    <message>
        <source>第%1行（%2）：</source>
        <translation>Line %1 (%2): </translation>
    </message>
    <message>
        <source>项目超过 %1 个字</source>
        <translation>the item is longer than %1 characters</translation>
    </message>
    <message>
        <source>备注超过 %1 个字</source>
        <translation>the note is longer than %1 characters</translation>
    </message>
</context>
<context>
    <name>TPhoneApi</name>
    <message>
        <source>电脑上的账本没能保存这笔记录：%1</source>
        <translation>The ledger on the computer could not save this entry: %1</translation>
    </message>
    <message>
        <source>电脑上的账本没能保存这笔记录。</source>
        <translation>The ledger on the computer could not save this entry.</translation>
    </message>
    <message>
        <source>只有家里网络上的设备可以记账。</source>
        <translation>Only devices on the home network can record.</translation>
    </message>
    <message>
        <source>请求的地址太长了。</source>
        <translation>The address asked for is too long.</translation>
    </message>
    <message>
        <source>这笔记录太大了，电脑没有收下。</source>
        <translation>This entry is too large; the computer did not take it.</translation>
    </message>
    <message>
        <source>操作太快了，请稍等一会儿再试。</source>
        <translation>Too many requests; please wait a moment and try again.</translation>
    </message>
    <message>
        <source>不支持这个操作。</source>
        <translation>This operation is not supported.</translation>
    </message>
    <message>
        <source>没有这个页面。</source>
        <translation>There is no such page.</translation>
    </message>
    <message>
        <source>这台手机还没有配对，或已在电脑上移除：请在电脑上打开 手机记账 扫码配对。</source>
        <translation>This phone is not paired, or was removed on the computer: open Phone entry on the computer and scan the code to pair.</translation>
    </message>
    <message>
        <source>配对码错了太多次，请过一分钟再试。</source>
        <translation>Too many wrong pairing codes; please try again in a minute.</translation>
    </message>
    <message>
        <source>请给这台手机起一个 1 到 20 个字的名字。</source>
        <translation>Please give this phone a name of 1 to 20 characters.</translation>
    </message>
    <message>
        <source>配对码不对、已用过或已过期：请在电脑上打开 手机记账，再扫一次二维码。</source>
        <translation>The pairing code is wrong, used or expired: open Phone entry on the computer and scan the QR code again.</translation>
    </message>
    <message>
        <source>配对已过期：请在电脑上打开 手机记账，再扫一次二维码。</source>
        <translation>The pairing has expired: open Phone entry on the computer and scan the QR code again.</translation>
    </message>
    <message>
        <source>电脑上没有允许这台手机记账。</source>
        <translation>The computer did not allow this phone to record.</translation>
    </message>
    <message>
        <source>这笔记录没有按格式送到，电脑没有收下。</source>
        <translation>This entry did not arrive in the expected form; the computer did not take it.</translation>
    </message>
    <message>
        <source>没有找到这笔记录。</source>
        <translation>This entry was not found.</translation>
    </message>
    <message>
        <source>记了超过 10 分钟的记录只能在电脑上删除。</source>
        <translation>An entry recorded more than 10 minutes ago can only be deleted on the computer.</translation>
    </message>
    <message>
        <source>这笔记录已在电脑上改过，请在电脑上删除。</source>
        <translation>This entry was changed on the computer; delete it there.</translation>
    </message>
</context>
<context>
    <name>TPhoneFm</name>
    <message>
        <source>手机记账</source>
        <translation>Phone entry</translation>
    </message>
    <message>
        <source>开启手机记账</source>
        <translation>Turn phone entry on</translation>
    </message>
    <message>
        <source>启动时开启</source>
        <translation>Turn on at start</translation>
    </message>
    <message>
        <source>端口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>换一个二维码</source>
        <translation>New QR code</translation>
    </message>
    <message>
        <source>已配对的设备</source>
        <translation>Paired devices</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>配对时间</source>
        <translation>Paired</translation>
    </message>
    <message>
        <source>最近使用</source>
        <translation>Last used</translation>
    </message>
    <message>
        <source>移除</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>手机记录</source>
        <translation>Phone entries</translation>
    </message>
    <message>
        <source>设备</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>记录时间</source>
        <translation>Recorded</translation>
    </message>
    <message>
        <source>账本</source>
        <translation>Ledger</translation>
    </message>
    <message>
        <source>日期</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>人员</source>
        <translation>Person</translation>
    </message>
    <message>
        <source>项目</source>
        <translation>Item</translation>
    </message>
    <message>
        <source>金额</source>
        <translation>Amount</translation>
    </message>
    <message>
        <source>备注</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>State</translation>
    </message>
    <message>
        <source>撤销</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>手机记账没有开启。开启后，同一个网络里的手机扫描二维码即可配对。</source>
        <translation>Phone entry is off. Once it is on, a phone on the same network pairs by scanning the QR code.</translation>
    </message>
    <message>
        <source>手机打开：%1</source>
        <translation>On the phone, open: %1</translation>
    </message>
    <message>
        <source>其他网络上：%1</source>
        <translation>On other networks: %1</translation>
    </message>
    <message>
        <source>用手机扫描二维码配对。二维码只能配对一台手机，%1 分钟内有效。</source>
        <translation>Scan the QR code with the phone to pair it. The code pairs one phone and works for %1 minutes.</translation>
    </message>
    <message>
        <source>收入</source>
        <translation>Income</translation>
    </message>
    <message>
        <source>支出</source>
        <translation>Expense</translation>
    </message>
    <message>
        <source>已撤销</source>
        <translation>Undone</translation>
    </message>
    <message>
        <source>移除“%1”吗？它将不能再记账，已记的账保留。</source>
        <translation>Remove &quot;%1&quot;? It can no longer record; what it recorded stays.</translation>
    </message>
    <message>
        <source>撤销“%1”记的这笔 %2 %3 吗？它会移到回收站。</source>
        <translation>Undo the entry %2 %3 that &quot;%1&quot; recorded? It goes to the trash.</translation>
    </message>
    <message>
        <source>这笔记录在电脑上改过，没有撤销：需要时请在%1列表里删除它。</source>
        <translation>This entry was changed on the computer and was not undone: delete it in the %1 list if need be.</translation>
    </message>
</context>
<context>
    <name>TPhoneService</name>
    <message>
        <source>%1 记了一笔：%2 %3</source>
        <translation>%1 recorded: %2 %3</translation>
    </message>
    <message>
        <source>这台电脑没有连上家里的网络（没有找到局域网地址）。</source>
        <translation>This computer is not on a home network (no local-network address was found).</translation>
    </message>
    <message>
        <source>无法在端口 %1 上开启：端口可能已被别的程序占用。</source>
        <translation>Cannot turn on at port %1: another program may be using the port.</translation>
    </message>
    <message>
        <source>手机记账</source>
        <translation>Phone entry</translation>
    </message>
    <message>
        <source>允许“%1”记账吗？</source>
        <translation>Allow &quot;%1&quot; to record?</translation>
    </message>
</context>
<context>
    <name>TScheduleFm</name>
    <message>
        <source>定期收支</source>
        <translation>Recurring entries</translation>
    </message>
    <message>
        <source>每次记下的记录</source>
        <translation>Record entered each time</translation>
    </message>
    <message>
        <source>类别</source>
        <translation>Kind</translation>
    </message>
    <message>
        <source>人员</source>
        <translation>Person</translation>
    </message>
    <message>
        <source>卡号</source>
        <translation>Card no.</translation>
    </message>
    <message>
        <source>项目</source>
        <translation>Item</translation>
    </message>
    <message>
        <source>金额</source>
        <translation>Amount</translation>
    </message>
    <message>
        <source>每次询问金额</source>
        <translation>Ask the amount each time</translation>
    </message>
    <message>
        <source>备注</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>重复</source>
        <translation>Duplicate</translation>
    </message>
    <message>
        <source>每隔</source>
        <translation>Every</translation>
    </message>
    <message>
        <source>日期</source>
        <translation>Day</translation>
    </message>
    <message>
        <source> 月</source>
        <translation> (month)</translation>
    </message>
    <message>
        <source> 日</source>
        <translation> (day)</translation>
    </message>
    <message>
        <source>开始日期</source>
        <translation>Start date</translation>
    </message>
    <message>
        <source>结束日期</source>
        <translation>End date</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>到期的记录列在首页“待确认的定期收支”里，确认后才记入账本。月底之后的日子按当月最后一天计；结束日期可空。</source>
        <translation>Due records are listed on the home page under &quot;Recurring entries to confirm&quot; and enter the ledger only once confirmed. A day past the month&apos;s end means its last day; the end date may be empty.</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>星期一</source>
        <translation>Monday</translation>
    </message>
    <message>
        <source>星期二</source>
        <translation>Tuesday</translation>
    </message>
    <message>
        <source>星期三</source>
        <translation>Wednesday</translation>
    </message>
    <message>
        <source>星期四</source>
        <translation>Thursday</translation>
    </message>
    <message>
        <source>星期五</source>
        <translation>Friday</translation>
    </message>
    <message>
        <source>星期六</source>
        <translation>Saturday</translation>
    </message>
    <message>
        <source>星期日</source>
        <translation>Sunday</translation>
    </message>
    <message>
        <source>个月</source>
        <translation>months</translation>
    </message>
    <message>
        <source>年</source>
        <translation>years</translation>
    </message>
    <message>
        <source>周</source>
        <translation>weeks</translation>
    </message>
    <message>
        <source>请先在列表中选择一条记录</source>
        <translation>Choose a record in the list first</translation>
    </message>
    <message>
        <source>修改定期收支</source>
        <translation>Edit recurring entry</translation>
    </message>
    <message>
        <source>新增定期收支</source>
        <translation>New recurring entry</translation>
    </message>
    <message>
        <source>数据信息不全：请填写金额，或选“每次询问金额”</source>
        <translation>Incomplete: fill in the amount, or choose &quot;Ask the amount each time&quot;</translation>
    </message>
    <message>
        <source>结束日期“%1”不是有效的日期（yyyy-MM-dd）</source>
        <translation>The end date &quot;%1&quot; is not a valid date (yyyy-MM-dd)</translation>
    </message>
</context>
<context>
    <name>TSchedulesPage</name>
    <message>
        <source>定期收支</source>
        <translation>Recurring entries</translation>
    </message>
    <message>
        <source>定期收支从不自动记账：到期的记录列在首页“待确认的定期收支”里，由您确认、跳过或推迟。暂停或删除一项不影响它已记下的记录。</source>
        <translation>Recurring entries never enter the ledger by themselves: due records are listed on the home page under &quot;Recurring entries to confirm&quot; for you to confirm, skip or postpone. Pausing or deleting one leaves the records it made.</translation>
    </message>
    <message>
        <source>类别</source>
        <translation>Kind</translation>
    </message>
    <message>
        <source>人员</source>
        <translation>Person</translation>
    </message>
    <message>
        <source>项目</source>
        <translation>Item</translation>
    </message>
    <message>
        <source>金额</source>
        <translation>Amount</translation>
    </message>
    <message>
        <source>重复</source>
        <translation>Duplicate</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>结束</source>
        <translation>End</translation>
    </message>
    <message>
        <source>下次</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>备注</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>新增</source>
        <translation>New</translation>
    </message>
    <message>
        <source>修改</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>每次询问</source>
        <translation>Ask each time</translation>
    </message>
    <message>
        <source>已暂停</source>
        <translation>Paused</translation>
    </message>
    <message>
        <source>已结束</source>
        <translation>Ended</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>这条定期收支已被删除</source>
        <translation>This recurring entry has been deleted</translation>
    </message>
    <message>
        <source>删除定期收支“%1 %2 %3”？

它已记下的记录会保留在账本里。</source>
        <translation>Delete the recurring entry &quot;%1 %2 %3&quot;?

The records it made stay in the ledger.</translation>
    </message>
    <message>
        <source>确认</source>
        <translation>Confirm</translation>
    </message>
</context>
<context>
    <name>TSingleInstance</name>
    <message>
        <source>Kestrava 已经在运行，正在使用数据库“%1”，但它没有响应。
请等它完成手头的工作后再试；如果它已停止响应，请先结束它，再启动 Kestrava。</source>
        <translation>Kestrava is already running with the database &quot;%1&quot;, but it does not answer.
Wait until it has finished its work and try again; if it has stopped responding, end it first, then start Kestrava.</translation>
    </message>
    <message>
        <source>数据库“%1”位于网络文件系统（%2）上。在这种文件系统上，程序无法可靠地确认没有其他电脑上的 Kestrava 同时使用它；请不要在两台电脑上同时打开同一个数据库。
此提示只显示一次。</source>
        <translation>The database &quot;%1&quot; is on a network file system (%2). There the program cannot be sure that no Kestrava on another computer uses it at the same time; do not open the same database on two computers at once.
This notice is shown only once.</translation>
    </message>
</context>
<context>
    <name>TSplashFm</name>
    <message>
        <source>Kestrava</source>
        <translation>Kestrava</translation>
    </message>
    <message>
        <source>Kestrava 家庭理财，免费使用。</source>
        <translation>Kestrava household finance, free to use.</translation>
    </message>
</context>
<context>
    <name>TSystemSetFm</name>
    <message>
        <source>选项</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>收入项目编辑</source>
        <translation>Income items</translation>
    </message>
    <message>
        <source>支出项目编辑</source>
        <translation>Expense items</translation>
    </message>
    <message>
        <source>家庭成员编辑</source>
        <translation>Family members</translation>
    </message>
    <message>
        <source>银行账户编辑</source>
        <translation>Bank accounts</translation>
    </message>
    <message>
        <source>债权债务编辑</source>
        <translation>Loans and debts</translation>
    </message>
    <message>
        <source>数据库处理</source>
        <translation>Database</translation>
    </message>
    <message>
        <source>备份</source>
        <translation>Back up</translation>
    </message>
    <message>
        <source>恢复</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>压缩</source>
        <translation>Compact</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>自动备份</source>
        <translation>Automatic backups</translation>
    </message>
    <message>
        <source>备份文件夹：</source>
        <translation>Backup folder:</translation>
    </message>
    <message>
        <source>选择...</source>
        <translation>Choose...</translation>
    </message>
    <message>
        <source>默认</source>
        <translation>Default</translation>
    </message>
    <message>
        <source>保留份数：</source>
        <translation>Keep:</translation>
    </message>
    <message>
        <source>每日</source>
        <translation>Daily</translation>
    </message>
    <message>
        <source>每周</source>
        <translation>Weekly</translation>
    </message>
    <message>
        <source>每月</source>
        <translation>Monthly</translation>
    </message>
    <message>
        <source>全部保留</source>
        <translation>All</translation>
    </message>
    <message>
        <source>备份列表</source>
        <translation>Backups</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>种类</source>
        <translation>Kind</translation>
    </message>
    <message>
        <source>大小</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>收入记录</source>
        <translation>Income records</translation>
    </message>
    <message>
        <source>支出记录</source>
        <translation>Expense records</translation>
    </message>
    <message>
        <source>银行记录</source>
        <translation>Bank records</translation>
    </message>
    <message>
        <source>校验</source>
        <translation>Check</translation>
    </message>
    <message>
        <source>从所选备份恢复</source>
        <translation>Restore from the chosen backup</translation>
    </message>
    <message>
        <source>请在左边选择要设置的项目。</source>
        <translation>Choose what to set up on the left.</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>收入项目</source>
        <translation>Income items</translation>
    </message>
    <message>
        <source>支出项目</source>
        <translation>Expense items</translation>
    </message>
    <message>
        <source>家庭成员</source>
        <translation>Family</translation>
    </message>
    <message>
        <source>银行存折</source>
        <translation>Bank accounts</translation>
    </message>
    <message>
        <source>债权债务</source>
        <translation>Loans and debts</translation>
    </message>
    <message>
        <source>数据库</source>
        <translation>Database</translation>
    </message>
    <message>
        <source>第一</source>
        <translation>First</translation>
    </message>
    <message>
        <source>上一</source>
        <translation>Previous</translation>
    </message>
    <message>
        <source>下一</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>最后</source>
        <translation>Last</translation>
    </message>
    <message>
        <source>新建</source>
        <translation>New</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>修改</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>撤销</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>收支</source>
        <translation>Income and expenses</translation>
    </message>
    <message>
        <source>显示</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>姓名</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>称谓</source>
        <translation>Relation</translation>
    </message>
    <message>
        <source>出生年月</source>
        <translation>Born</translation>
    </message>
    <message>
        <source>工作单位</source>
        <translation>Employer</translation>
    </message>
    <message>
        <source>备注</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>银行名称</source>
        <translation>Bank</translation>
    </message>
    <message>
        <source>开户人</source>
        <translation>Holder</translation>
    </message>
    <message>
        <source>帐号或标识</source>
        <translation>Account or label</translation>
    </message>
    <message>
        <source>日期</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>借还</source>
        <translation>Lend/repay</translation>
    </message>
    <message>
        <source>经手人</source>
        <translation>Handled by</translation>
    </message>
    <message>
        <source>相关人</source>
        <translation>Other party</translation>
    </message>
    <message>
        <source>金额</source>
        <translation>Amount</translation>
    </message>
    <message>
        <source>定期收支</source>
        <translation>Recurring entries</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>收入</source>
        <translation>Income</translation>
    </message>
    <message>
        <source>支出</source>
        <translation>Expense</translation>
    </message>
    <message>
        <source>银行账户</source>
        <translation>Bank</translation>
    </message>
    <message>
        <source>%1中有一条记录尚未保存，请先保存或撤销它</source>
        <translation>%1 has a record not yet saved; save or cancel it first</translation>
    </message>
    <message>
        <source>就绪</source>
        <translation>Ready</translation>
    </message>
    <message>
        <source>正在等待自动备份完成...</source>
        <translation>Waiting for the automatic backup to finish...</translation>
    </message>
    <message>
        <source>正在备份数据库...</source>
        <translation>Backing up the database...</translation>
    </message>
    <message>
        <source>数据库备份成功!</source>
        <translation>The database was backed up.</translation>
    </message>
    <message>
        <source>确认要恢复数据么? </source>
        <translation>Really restore the data? </translation>
    </message>
    <message>
        <source>正在恢复数据库...</source>
        <translation>Restoring the database...</translation>
    </message>
    <message>
        <source>数据库恢复成功!</source>
        <translation>The database was restored.</translation>
    </message>
    <message>
        <source>没有备份数据,不能还原</source>
        <translation>There is no backup to restore.</translation>
    </message>
    <message>
        <source>所选备份：总收入 %1&#x3000;总支出 %2&#x3000;银行合计 %3</source>
        <translation>Chosen backup: income %1   expenses %2   bank %3</translation>
    </message>
    <message>
        <source>选择备份文件夹</source>
        <translation>Choose the backup folder</translation>
    </message>
    <message>
        <source>上次成功的自动备份：%1</source>
        <translation>Last automatic backup: %1</translation>
    </message>
    <message>
        <source>还没有自动备份</source>
        <translation>No automatic backup yet</translation>
    </message>
    <message>
        <source>手动</source>
        <translation>Manual</translation>
    </message>
    <message>
        <source>自动</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>已校验</source>
        <translation>Checked</translation>
    </message>
    <message>
        <source>未校验</source>
        <translation>Not checked</translation>
    </message>
    <message>
        <source>无法读取所选备份：%1</source>
        <translation>Cannot read the chosen backup: %1</translation>
    </message>
    <message>
        <source>正在压缩数据库...</source>
        <translation>Compacting the database...</translation>
    </message>
    <message>
        <source>数据库压缩成功!</source>
        <translation>The database was compacted.</translation>
    </message>
    <message>
        <source>正在清空数据...</source>
        <translation>Clearing the data...</translation>
    </message>
    <message>
        <source>界面语言：</source>
        <translation>Language:</translation>
    </message>
    <message>
        <source>跟随系统</source>
        <translation>As the system</translation>
    </message>
    <message>
        <source>中文</source>
        <translation>中文 (Chinese)</translation>
    </message>
    <message>
        <source>更改语言后，下次启动 Kestrava 时生效。</source>
        <translation>A new language takes effect when Kestrava starts next time.</translation>
    </message>
    <message>
        <source>预算</source>
        <translation>Budget</translation>
    </message>
    <message>
        <source>确认要清空全部数据么?

这将删除全部收入、支出和银行记录，清空回收站（其中的记录不能再还原），并清空选项中的五个列表（收入项目、支出项目、家庭成员、银行账户和借贷记录）以及全部定期收支和预算。操作前请先备份。</source>
        <translation>Really clear all data?

This deletes all income, expense and bank records, empties the trash (its records can no longer be restored), and clears the five lists in Options (income items, expense items, family members, bank accounts and loans), all recurring entries and all budgets. Back up first.</translation>
    </message>
</context>
<context>
    <name>TTrashFm</name>
    <message>
        <source>回收站</source>
        <translation>Trash</translation>
    </message>
    <message>
        <source>账本</source>
        <translation>Ledger</translation>
    </message>
    <message>
        <source>日期</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>人员</source>
        <translation>Person</translation>
    </message>
    <message>
        <source>卡号</source>
        <translation>Card no.</translation>
    </message>
    <message>
        <source>项目</source>
        <translation>Item</translation>
    </message>
    <message>
        <source>金额</source>
        <translation>Amount</translation>
    </message>
    <message>
        <source>备注</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>删除时间</source>
        <translation>Deleted</translation>
    </message>
    <message>
        <source>还原</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>清空回收站</source>
        <translation>Empty trash</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>回收站是空的。</source>
        <translation>The trash is empty. </translation>
    </message>
    <message>
        <source>回收站中有 %1 条删除的记录。</source>
        <translation>The trash holds %1 deleted records. </translation>
    </message>
    <message>
        <source>删除满 %1 天的记录会被永久清除。</source>
        <translation>Records deleted %1 days ago are removed for good.</translation>
    </message>
    <message>
        <source>记录一直保留，直到清空回收站。</source>
        <translation>Records stay until the trash is emptied.</translation>
    </message>
    <message>
        <source>已还原 %1 条记录。</source>
        <translation>Restored %1 records.</translation>
    </message>
    <message>
        <source>
%1 条记录已不在回收站中（可能已被另一个正在运行的 Kestrava 还原或清除）。</source>
        <translation>
%1 records are no longer in the trash (another running Kestrava may have restored or removed them).</translation>
    </message>
    <message>
        <source>
以下 %1 条记录不能还原，仍留在回收站中：
</source>
        <translation>
These %1 records cannot be restored and stay in the trash:
</translation>
    </message>
    <message>
        <source>请先在列表中选择要还原的记录。</source>
        <translation>Choose the records to restore in the list first.</translation>
    </message>
    <message>
        <source>确认要清空回收站么?

回收站中的 %1 条记录将被永久删除，不能再还原。</source>
        <translation>Really empty the trash?

Its %1 records are deleted for good and can no longer be restored.</translation>
    </message>
    <message>
        <source>已永久删除 %1 条记录。</source>
        <translation>Deleted %1 records for good.</translation>
    </message>
</context>
<context>
    <name>TdataFm</name>
    <message>
        <source>打开数据库失败！请检查数据库文件。</source>
        <translation>Opening the database failed! Please check the database file.</translation>
    </message>
</context>
<context>
    <name>Trash</name>
    <message>
        <source>账本中已有另一条记录使用它的编号 %1</source>
        <translation>another record in the ledger uses its number %1</translation>
    </message>
    <message>
        <source>这笔账单记录后来又导入过一次</source>
        <translation>this bill record was imported again later</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>收入</source>
        <translation>Income</translation>
    </message>
    <message>
        <source>支出</source>
        <translation>Expense</translation>
    </message>
    <message>
        <source>银行</source>
        <translation>Bank</translation>
    </message>
</context>
<context>
    <name>UserGuide</name>
    <message>
        <source>使用指南：记收入、记支出</source>
        <translation>Guide: entering income and expenses</translation>
    </message>
    <message>
        <source>使用指南：看统计、查余额</source>
        <translation>Guide: figures and balances</translation>
    </message>
    <message>
        <source>使用指南：备份与恢复数据</source>
        <translation>Guide: backing up and restoring</translation>
    </message>
    <message>
        <source>Kestrava 用户指南目录：快速上手、菜单与工具栏、收支项目设置、窗口位置文件</source>
        <translation>Kestrava user guide (in Chinese): getting started, menus and toolbar, items, window placement file</translation>
    </message>
</context>
</TS>
