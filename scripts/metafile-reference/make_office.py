"""The office documents of the metafile corpus: LibreOffice Calc spreadsheets (.fods) with bar,
line, pie and area charts, and Impress presentations (.fodp) with charts, diagrams and text,
their text in Calibri and Cambria as office templates set it, for LibreOffice to export each
chart and each slide as EMF and WMF (export_office.py).

make-corpus writes them (documents(): file name and document text) and exports them.
"""
from xml.sax.saxutils import escape

from make_drawings import Drawing

BODY_FONT, HEADING_FONT = "Calibri", "Cambria"
OFFICE_COLOURS = ["#4472c4", "#ed7d31", "#a5a5a5", "#ffc000", "#5b9bd5", "#70ad47"]
QUARTERS = ["Q1", "Q2", "Q3", "Q4"]
REGIONS = {"North": [124, 138, 150, 171], "South": [98, 102, 115, 109], "East": [231, 204, 249, 262],
           "West": [167, 170, 181, 158]}


def column(index):
    return chr(ord("A") + index)


class Chart:
    """An embedded chart object: categories down the first column of its data, one series
    a column, its ranges in the sheet named (Calc) or in its own local table (Impress)."""

    def __init__(self, kind, title, categories, series, table="local-table", vertical=False, stacked=False,
                 labels=None, x_title=None, y_title=None, turned_labels=0, legend="end", symbols=False):
        self.kind, self.title, self.categories, self.series = kind, title, categories, series
        self.table, self.vertical, self.stacked, self.labels = table, vertical, stacked, labels
        self.x_title, self.y_title, self.turned_labels, self.legend = x_title, y_title, turned_labels, legend
        self.symbols = symbols

    def range(self, first_column, first_row, last_column, last_row):
        # a chart's own table is addressed as LibreOffice writes it: absolute, the table named once
        form = "%s.%s%d:%s%d" if self.table != "local-table" else "%s.$%s$%d:.$%s$%d"
        return form % (self.table, column(first_column), first_row, column(last_column), last_row)

    def cell(self, col, row):
        return ("%s.%s%d" if self.table != "local-table" else "%s.$%s$%d") % (self.table, column(col), row)

    def styles(self):
        text = 'style:text-properties fo:font-family="%s" style:font-family-generic="swiss" fo:font-size="%gpt" ' \
               'fo:color="#404040"'
        out = [
            '<style:style style:name="chart" style:family="chart"><style:graphic-properties draw:stroke="none" '
            'draw:fill="solid" draw:fill-color="#ffffff"/></style:style>',
            '<style:style style:name="title" style:family="chart"><style:text-properties fo:font-family="%s" '
            'style:font-family-generic="roman" fo:font-size="15pt" fo:font-weight="bold" fo:color="#1f3864"/>'
            '</style:style>' % HEADING_FONT,
            '<style:style style:name="legend" style:family="chart"><style:graphic-properties draw:stroke="none" '
            'draw:fill="none"/><%s/></style:style>' % (text % (BODY_FONT, 10)),
            '<style:style style:name="plot" style:family="chart"><style:chart-properties chart:vertical="%s" '
            'chart:stacked="%s" chart:symbol-type="%s" chart:lines="%s"/></style:style>'
            % (str(self.vertical).lower(), str(self.stacked).lower(), "automatic" if self.symbols else "none",
               str(self.kind == "line").lower()),
            '<style:style style:name="axis-x" style:family="chart"><style:chart-properties chart:display-label="true" '
            'chart:text-overlap="false" style:rotation-angle="%d"/><style:graphic-properties '
            'svg:stroke-color="#7f7f7f"/><%s/></style:style>' % (self.turned_labels, text % (BODY_FONT, 9)),
            '<style:style style:name="axis-y" style:family="chart"><style:chart-properties chart:display-label="true"/>'
            '<style:graphic-properties svg:stroke-color="#7f7f7f"/><%s/></style:style>' % (text % (BODY_FONT, 9)),
            '<style:style style:name="axis-title" style:family="chart"><style:chart-properties '
            'style:rotation-angle="90"/><%s fo:font-style="italic"/></style:style>' % (text % (HEADING_FONT, 10)),
            '<style:style style:name="axis-title-x" style:family="chart"><%s/></style:style>' % (text % (HEADING_FONT, 10)),
            '<style:style style:name="grid" style:family="chart"><style:graphic-properties svg:stroke-color="#d9d9d9"/>'
            '</style:style>',
            '<style:style style:name="wall" style:family="chart"><style:graphic-properties draw:stroke="none" '
            'draw:fill="none"/></style:style>',
        ]
        label = {None: "none", "value": "value", "percent": "percentage"}[self.labels]
        for i in range(len(self.series)):
            colour = OFFICE_COLOURS[i % len(OFFICE_COLOURS)]
            out.append('<style:style style:name="s%d" style:family="chart"><style:chart-properties '
                       'chart:data-label-number="%s"/><style:graphic-properties draw:fill="solid" '
                       'draw:fill-color="%s" svg:stroke-color="%s" svg:stroke-width="%s"/><%s/></style:style>'
                       % (i, label, colour, "#ffffff" if self.kind == "circle" else colour,
                          "0.07cm" if self.kind == "line" else "0cm", text % (BODY_FONT, 9)))
        for i in range(len(self.categories)):
            colour = OFFICE_COLOURS[i % len(OFFICE_COLOURS)]
            out.append('<style:style style:name="p%d" style:family="chart"><style:graphic-properties draw:fill="solid" '
                       'draw:fill-color="%s" svg:stroke-color="#ffffff"/></style:style>' % (i, colour))
        return "\n".join(out)

    def local_table(self):
        def cell(v):
            if isinstance(v, str):
                return '<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>' % escape(v)
            return '<table:table-cell office:value-type="float" office:value="%g"><text:p>%g</text:p></table:table-cell>' \
                   % (v, v)
        header = "<table:table-row>%s%s</table:table-row>" % (
            "<table:table-cell><text:p/></table:table-cell>", "".join(cell(name) for name, _ in self.series))
        rows = "".join("<table:table-row>%s%s</table:table-row>" % (cell(c), "".join(cell(v[i]) for _, v in self.series))
                       for i, c in enumerate(self.categories))
        return ('<table:table table:name="local-table"><table:table-header-columns><table:table-column/>'
                '</table:table-header-columns><table:table-columns><table:table-column '
                'table:number-columns-repeated="%d"/></table:table-columns><table:table-header-rows>%s'
                '</table:table-header-rows><table:table-rows>%s</table:table-rows></table:table>'
                % (len(self.series), header, rows))

    def document(self, width, height):
        rows = len(self.categories) + 1
        axes = ""
        if self.kind != "circle":
            x_title = ('<chart:title chart:style-name="axis-title-x"><text:p>%s</text:p></chart:title>'
                       % escape(self.x_title)) if self.x_title else ""
            y_title = ('<chart:title chart:style-name="axis-title"><text:p>%s</text:p></chart:title>'
                       % escape(self.y_title)) if self.y_title else ""
            axes = ('<chart:axis chart:dimension="x" chart:name="primary-x" chart:style-name="axis-x">%s'
                    '<chart:categories table:cell-range-address="%s"/></chart:axis>'
                    '<chart:axis chart:dimension="y" chart:name="primary-y" chart:style-name="axis-y">%s'
                    '<chart:grid chart:style-name="grid" chart:class="major"/></chart:axis>'
                    % (x_title, self.range(0, 2, 0, rows), y_title))
        else:
            axes = '<chart:axis chart:dimension="x" chart:name="primary-x"><chart:categories ' \
                   'table:cell-range-address="%s"/></chart:axis>' % self.range(0, 2, 0, rows)
        series = ""
        for i, _ in enumerate(self.series):
            points = "".join('<chart:data-point chart:style-name="p%d"/>' % p for p in range(len(self.categories))) \
                if self.kind == "circle" else '<chart:data-point chart:repeated="%d"/>' % len(self.categories)
            series += ('<chart:series chart:style-name="s%d" chart:values-cell-range-address="%s" '
                       'chart:label-cell-address="%s" chart:class="chart:%s">%s</chart:series>'
                       % (i, self.range(i + 1, 2, i + 1, rows), self.cell(i + 1, 1), self.kind, points))
        legend = '<chart:legend chart:style-name="legend" chart:legend-position="%s"/>' % self.legend \
            if self.legend else ""
        return ('<office:document office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.chart">'
                '<office:automatic-styles>%s</office:automatic-styles><office:body><office:chart>'
                '<chart:chart svg:width="%gcm" svg:height="%gcm" chart:class="chart:%s" chart:style-name="chart">'
                '<chart:title chart:style-name="title"><text:p>%s</text:p></chart:title>%s'
                '<chart:plot-area chart:style-name="plot" chart:data-source-has-labels="both" '
                'table:cell-range-address="%s">%s%s<chart:wall chart:style-name="wall"/><chart:floor/>'
                '</chart:plot-area>%s</chart:chart></office:chart></office:body></office:document>'
                % (self.styles(), width, height, self.kind, escape(self.title), legend,
                   self.range(0, 1, len(self.series), rows), axes, series, self.local_table()))

    def frame(self, x, y, width, height, name):
        return ('<draw:frame draw:name="%s" svg:x="%gcm" svg:y="%gcm" svg:width="%gcm" svg:height="%gcm">'
                '<draw:object>%s</draw:object></draw:frame>' % (name, x, y, width, height,
                                                                  self.document(width, height)))


def spreadsheet(name, sheet, rows, charts):
    """A Calc document: one sheet of rows (the first a header) and the charts placed on it."""
    def cell(v):
        if isinstance(v, str):
            return '<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>' % escape(v)
        return '<table:table-cell office:value-type="float" office:value="%g"><text:p>%g</text:p></table:table-cell>' \
               % (v, v)
    shapes = "".join(chart.frame(x, y, w, h, "Chart%d" % (i + 1)) for i, (chart, x, y, w, h) in enumerate(charts))
    body = "".join("<table:table-row>%s</table:table-row>" % "".join(cell(v) for v in row) for row in rows)
    return name + ".fods", (
        '<?xml version="1.0" encoding="UTF-8"?>\n<office:document '
        + " ".join('xmlns:%s="urn:oasis:names:tc:opendocument:xmlns:%s:1.0"' % (n, u) for n, u in
                   (("office", "office"), ("style", "style"), ("text", "text"), ("table", "table"),
                    ("draw", "drawing"), ("fo", "xsl-fo-compatible"), ("svg", "svg-compatible"),
                    ("chart", "chart")))
        + ' xmlns:xlink="http://www.w3.org/1999/xlink" office:version="1.3" '
          'office:mimetype="application/vnd.oasis.opendocument.spreadsheet">\n'
        + '<office:font-face-decls><style:font-face style:name="%s" svg:font-family="%s"/>'
          '<style:font-face style:name="%s" svg:font-family="%s"/></office:font-face-decls>\n'
          % (BODY_FONT, BODY_FONT, HEADING_FONT, HEADING_FONT)
        + '<office:body><office:spreadsheet><table:table table:name="%s"><table:shapes>%s</table:shapes>%s'
          '</table:table></office:spreadsheet></office:body></office:document>\n' % (sheet, shapes, body))


def sales_workbook():
    quarters_by_region = [["Quarter"] + list(REGIONS)] + [
        [q] + [values[i] for values in REGIONS.values()] for i, q in enumerate(QUARTERS)]
    series = [(region, values) for region, values in REGIONS.items()]
    bar = Chart("bar", "Sales by quarter", QUARTERS, series, table="Sales", x_title="Quarter",
                y_title="Units sold", legend="bottom")
    line = Chart("line", "Trend by region", QUARTERS, series, table="Sales", symbols=True, y_title="Units")
    stacked = Chart("bar", "Share of the year", QUARTERS, series, table="Sales", vertical=True, stacked=True,
                    labels="value", legend="end")
    return spreadsheet("sales", "Sales", quarters_by_region,
                       [(bar, 6, 0.5, 12, 7.5), (line, 6, 8.5, 12, 7), (stacked, 19, 0.5, 11, 7)])


def budget_workbook():
    items = [("Staff", 48), ("Rent", 18), ("Travel", 9), ("Equipment", 14), ("Training", 6), ("Other", 5)]
    rows = [["Item", "Share"]] + [list(i) for i in items]
    pie = Chart("circle", "Budget 2024", [i for i, _ in items], [("Share", [v for _, v in items])], table="Budget",
                labels="percent", legend="end")
    return spreadsheet("budget", "Budget", rows, [(pie, 4, 0.5, 11, 7.5)])


def spending_workbook():
    months = ["January", "February", "March", "April", "May", "June", "July", "August"]
    planned, actual = [40, 42, 45, 44, 47, 50, 52, 49], [38, 45, 43, 47, 51, 49, 55, 53]
    rows = [["Month", "Planned", "Actual"]] + [[m, p, a] for m, p, a in zip(months, planned, actual)]
    spend = Chart("area", "Monthly spending", months, [("Planned", planned), ("Actual", actual)],
                  table="Spending", turned_labels=45, legend="top", y_title="Thousands")
    return spreadsheet("spending", "Spending", rows, [(spend, 5, 0.5, 12, 7.5)])


class Slides(Drawing):
    """An Impress presentation of 16:9 slides, drawn with the drawing shapes and charts."""

    def __init__(self):
        super().__init__(25.4, 14.29)

    def chart(self, chart, x, y, w, h):
        self.shapes.append(chart.frame(x, y, w, h, self.name("Chart")))

    def fodp(self):
        return self.flat("presentation", "presentation", fonts=(BODY_FONT, HEADING_FONT))


def quarterly_review():
    s = Slides()
    title = s.text_style(HEADING_FONT, 40, "#1f3864", bold=True)
    subtitle = s.text_style(BODY_FONT, 20, "#595959")
    band = s.style(s.gradient("linear", "#1f3864", "#4472c4", 90, steps=24) + ' draw:stroke="none"')
    s.rect(band, 0, 9.5, 25.4, 4.79)
    s.text_box(1.5, 3.5, 22, 2.4, [(title, "Quarterly Review")])
    s.text_box(1.5, 6.2, 22, 1.4, [(subtitle, "Sales, budget and the plan for next year")])
    s.text_box(1.5, 11, 22, 1.2, [(s.text_style(BODY_FONT, 14, "#ffffff", align="start"),
                                   "Prepared by the finance team \u2013 March 2024")])
    s.new_page()
    heading = s.text_style(HEADING_FONT, 28, "#1f3864", bold=True, align="start")
    s.text_box(1, 0.6, 23, 1.6, [(heading, "Sales grew in every region")])
    s.chart(Chart("bar", "Units sold", QUARTERS, list(REGIONS.items()), x_title="Quarter", legend="bottom"),
            1, 2.5, 14, 11)
    bullet = s.text_style(BODY_FONT, 16, "#262626", align="start")
    s.text_box(15.8, 3, 8.8, 8, [(bullet, "\u2022 East leads with 262 units in Q4"),
                                 (bullet, "\u2022 North up 38 % on the year"),
                                 (bullet, "\u2022 South is flat: a new partner starts in May"),
                                 (s.text_style(BODY_FONT, 12, "#7f7f7f", italic=True, align="start"),
                                  "Figures in units; returns left out.")])
    s.new_page()
    s.text_box(1, 0.6, 23, 1.6, [(heading, "How an order flows")])
    box = s.style('draw:fill="solid" draw:fill-color="#4472c4" draw:stroke="solid" svg:stroke-color="#2f5597" '
                  'svg:stroke-width="0.03cm" draw:shadow="visible" draw:shadow-offset-x="0.1cm" '
                  'draw:shadow-offset-y="0.1cm" draw:shadow-color="#a6a6a6" draw:textarea-vertical-align="middle"')
    pale = s.style('draw:fill="solid" draw:fill-color="#deebf7" draw:stroke="solid" svg:stroke-color="#4472c4" '
                   'svg:stroke-width="0.03cm" draw:textarea-vertical-align="middle"')
    arrow = s.marker("arrow")
    link = s.style('draw:stroke="solid" svg:stroke-color="#595959" svg:stroke-width="0.05cm" draw:marker-end="%s" '
                   'draw:marker-end-width="0.35cm"' % arrow)
    label = s.text_style(BODY_FONT, 14, "#ffffff", bold=True)
    small = s.text_style(BODY_FONT, 11, "#1f3864")
    steps = ["Order", "Check stock", "Pack", "Ship", "Invoice"]
    for i, step in enumerate(steps):
        s.rect(box, 1 + i * 4.9, 4, 3.6, 2, [(label, step)], corner=0.3)
        if i:
            s.line(link, 1 + i * 4.9 - 1.3, 5, 1 + i * 4.9, 5)
    for i, note in enumerate(["Web, phone or partner", "Two warehouses", "Same day before 2 pm",
                              "Tracked parcel", "Sent with the parcel"]):
        s.rect(pale, 1 + i * 4.9, 7, 3.6, 1.8, [(small, note)])
    s.ellipse(s.style('draw:fill="solid" draw:fill-color="#ffc000" draw:stroke="none"'), 10.4, 10, 4.6, 3,
              lines=[(s.text_style(HEADING_FONT, 16, "#262626", bold=True), "98 % on time")])
    s.new_page()
    s.text_box(1, 0.6, 23, 1.6, [(heading, "Where the budget goes")])
    items = [("Staff", 48), ("Rent", 18), ("Travel", 9), ("Equipment", 14), ("Training", 6), ("Other", 5)]
    s.chart(Chart("circle", "Budget 2024", [i for i, _ in items], [("Share", [v for _, v in items])],
                  labels="percent", legend="end"), 1, 2.5, 12, 11)
    s.chart(Chart("line", "Headcount", ["2020", "2021", "2022", "2023", "2024"],
                  [("Staff", [21, 24, 26, 31, 33]), ("Contractors", [6, 5, 8, 7, 4])], symbols=True,
                  legend="bottom", y_title="People"), 13.4, 2.5, 11, 11)
    return "quarterly-review.fodp", s.fodp()


def documents():
    return [sales_workbook(), budget_workbook(), spending_workbook(), quarterly_review()]
